/*
 * Implements the state the call manager's parts share: the error texts, the wiring to the shell
 * and settings, the logged active-call list, and the leg operations built on the call table and
 * the request sender. Records are reached through CallLock guards from the call table, and every
 * request to the exchange goes through Requests(), so SetRequests must come before any leg
 * operation. Dialer, CardView and the settings are only usable after Wire. A service call whose
 * code must wait is remembered in pendingServiceCall_ and rechecked against each calls list, with
 * the window timer re-armed between checks.
 */
#include "calls/CallManagerState.h"
#include "calls/CallStatusText.h"

#include "base/StringUtils.h"
#include "base/WriteLog.h"
#include "calls/CallRequests.h"
#include "calls/DialerServices.h"
#include "calls/ShellServices.h"
#include "messages/calls/ActiveCallInfo.h"
#include "platform/Clock.h"
#include "platform/StringTable.h"
#include "profile/WinConfig.h"

namespace {

// The string ids of the error texts, indexed by CallRecord::errorCode.
constexpr std::array<StringId, CallManagerState::kErrorTextCount> kErrorTextIds = {
    StringId::kLineBusy,          StringId::kTemporarilyUnavailable, StringId::kUserNotFound,
    StringId::kMediaNotSupported, StringId::kInappropriateCommand,   StringId::kGenericError};
// The delay before the service-call timer fires again; each timer acts once, so every wait re-arms
// it.
constexpr uint32_t kServiceCallPollMs = 200;

}  // namespace

CallManagerState::CallManagerState(Clock& clock, Owner& owner)
    : clock_(clock), owner_(owner), calls_([this]() { OnCallTableEmptied(); }) {
    for (size_t i = 0; i < errorTexts_.size(); ++i) {
        // kErrorTextIds and errorTexts_ are both sized by kErrorTextCount, so each slot gets
        // exactly one loaded text.
        errorTexts_[i] = strings::Load(kErrorTextIds[i]);
    }
}

CallManagerState::~CallManagerState() = default;

void CallManagerState::Wire(ShellServices& shell, WinConfig& profileConfig) {
    shell_ = &shell;
    profileConfig_ = &profileConfig;
    // The copy starts equal to the profile's settings; RefreshConfigCopy brings it up to date
    // later.
    config_ = std::make_unique<WinConfig>(profileConfig);
}

void CallManagerState::RefreshConfigCopy() {
    // Before Wire there is nothing to copy and this does nothing.
    if (config_ && profileConfig_ != nullptr) {
        *config_ = *profileConfig_;
    }
}

int64_t CallManagerState::Now() const {
    return clock_.WallSeconds();
}

const std::string& CallManagerState::ErrorText(int32_t code) const {
    // A code outside the table shows the generic text rather than reading past it.
    if (code < 0 || code >= kErrorTextCount) {
        // For example, code 9 or -1 both give index 5, the generic text.
        return errorTexts_[kErrorTextCount - 1];
    }
    return errorTexts_[static_cast<size_t>(code)];
}

DialerServices& CallManagerState::Dialer() const {
    // Dereferences shell_ without a check, so Dialer and CardView need Wire to have run.
    return shell_->Dialer();
}

CardViewServices& CallManagerState::CardView() const {
    return shell_->CardView();
}

// ---- the active-call list ----

void CallManagerState::AddActiveCall(uint64_t callId) {
    WriteLog("[CM] AddActiveCall: %llu", LogId(callId));
    activeCalls_.Add(callId);
}

void CallManagerState::SetActiveCall(uint64_t callId) {
    WriteLog("[CM] SetActiveCall: %llu", LogId(callId));
    activeCalls_.SetCurrent(callId);
}

void CallManagerState::RemoveActiveCall(uint64_t callId) {
    // Logs only when the id was in the list.
    if (activeCalls_.Remove(callId)) {
        WriteLog("[CM] Removed ActiveCall: %llu. Remaining: %d", LogId(callId),
                 static_cast<int>(activeCalls_.Ids().size()));
    }
}

void CallManagerState::DropActiveCall(uint64_t callId) {
    RemoveActiveCall(callId);
    // Checked after the removal: the current mark is tested for the dropped id, and only then is a
    // replacement picked.
    if (activeCalls_.IsCurrent(callId)) {
        PickNextActiveCall();
    }
}

void CallManagerState::PickNextActiveCall() {
    // Newest gives 0 when nothing is left, which makes no call active.
    SetActiveCall(activeCalls_.Newest());
}

void CallManagerState::OnCallTableEmptied() {
    activeCalls_.Clear();
    // Row 0 becomes active in the dialer so no row stays selected for a call that is gone.
    if (shell_ != nullptr) {
        Dialer().SetActiveGuiID(0);
        Dialer().OnCallTableEmptied();
    }
}

// ---- leg operations ----

void CallManagerState::CloseLeg(CallRecord& record) {
    record.state = LegState::Closed;
    Requests().CloseCall(record.callId);
}

void CallManagerState::StopSound(CallRecord& record) {
    // An empty message name is sent as the request that stops playback; the playing flag is
    // cleared whether or not it was sent.
    Requests().PlayMessage(record.callId, "", 0);
    record.playing = 0;
}

void CallManagerState::Finalize(CallRecord& record) {
    Dialer().FinalizeCall(record);
}

bool CallManagerState::Join(CallRecord& a, CallRecord& b) {
    // The originator goes first: with a.originator 0 and b.originator 1 the request is
    // JoinCalls(b, a); in every other case a comes first.
    return a.originator != 0 || b.originator == 0 ? Requests().JoinCalls(a.callId, b.callId)
                                                  : Requests().JoinCalls(b.callId, a.callId);
}

bool CallManagerState::Unjoin(CallRecord& a, CallRecord& b) {
    return a.originator != 0 || b.originator == 0 ? Requests().UnjoinCalls(a.callId, b.callId)
                                                  : Requests().UnjoinCalls(b.callId, a.callId);
}

bool CallManagerState::EndOwnHold(CallRecord& remote) {
    // The hold marks leave the remote leg even when the local leg is gone and nothing is rejoined.
    CallLock local(Calls().FindCallRecord(remote.peerId));
    remote.ownHold = 0;
    remote.holdPhase = 0;
    remote.holdState = 0;
    if (!local) {
        return false;
    }
    local->ownHold = 0;
    // Both legs are marked as rejoining before the join request.
    local->rejoining = 1;
    remote.rejoining = 1;
    WriteLog("[CM] Rejoining the held call, %llu %llu", LogId(local->callId), LogId(remote.callId));
    return Join(*local, remote);
}

std::string CallManagerState::OwnPhoneDestination() const {
    // For example, a phone setting of " 201 " gives "pbx:201".
    return "pbx:" + std::string(StringUtils::Trimmed(profileConfig_->GetHudConfig().queueSipPhone));
}

void CallManagerState::ShowConnectionStatus(const std::string& text) {
    DialerServices& dialer = Dialer();
    if (dialer.GetStatusText() != text) {
        dialer.SetStatusText(text);
        dialer.SetStatusTextColor(DialerServices::kStatusRed, DialerServices::kStatusGreen,
                                  DialerServices::kStatusBlue);
    }
}

bool CallManagerState::RequestOwnPhoneLeg(uint64_t& callId) {
    return Requests().CreateCall(callId, "system", OwnPhoneDestination(),
                                 strings::Load(StringId::kLongName), "", 5);
}

uint64_t CallManagerState::ReconnectToHeld(CallRecord& held, bool originator, int32_t targetClass) {
    uint64_t callId = 0;
    if (!RequestOwnPhoneLeg(callId)) {
        return 0;
    }
    // The new local leg copies the held leg's target, name and guiId, so it shares the held call's
    // dialer row.
    CallLock leg(calls_.CreateCallRecord(callId));
    leg->kind = LegKind::Local;
    leg->peerId = held.callId;
    leg->target = held.target;
    leg->displayName = held.displayName;
    leg->serviceCall = 0;
    leg->startTime = Now();
    leg->guiId = held.guiId;
    leg->notify = 1;
    leg->originator = originator ? 1 : 0;
    leg->targetClass = targetClass;
    leg->ownParty = profileConfig_->GetHudConfig().username;
    AddActiveCall(callId);
    SetActiveCall(callId);
    return callId;
}

void CallManagerState::ReconnectOperator(CallLock& record, bool logStop) {
    // On success the new leg takes the originator role, so a later Join names it first.
    if (ReconnectToHeld(*record, true, 2) != 0) {
        record->originator = 0;
        return;
    }
    // Not even a new leg could be asked for: the call ends rather than staying on hold.
    if (logStop && record->playing != 0) {
        WriteLog("[CM] Stop playing. %llu", LogId(record->callId));
    }
    // After this the guard holds no record.
    EndHeldLeg(record);
}

void CallManagerState::EndHeldLeg(CallLock& held) {
    // Sound stops before the leg closes, and Finalize runs before Destroy because it reads the
    // record.
    if (held->playing != 0) {
        StopSound(*held);
    }
    CloseLeg(*held);
    Finalize(*held);
    held.Destroy();
}

bool CallManagerState::CallRemoteParty(CallRecord& local) {
    WriteLog("[CM] Calling to remote party. Target: %s. T: %s. H: %s.", local.target.c_str(),
             TrStateName(local.trState), HoldStateName(local.holdState));
    // With trState 0 and dialledNumber "5551234" the destination is "tel:5551234"; with trState
    // set, the target is dialled.
    const std::string destination =
        "tel:" + (local.trState != 0 ? local.target : local.dialledNumber);
    uint64_t callId = 0;
    if (!Requests().CreateCall(callId, "system", destination,
                               profileConfig_->GetHudConfig().ownDisplayName, local.ownParty, 0)) {
        local.statusText = CallStatusText(CallStatus::Failed);
        return false;
    }
    CallLock remote(calls_.CreateCallRecord(callId));
    local.peerId = callId;
    local.startTime = Now();
    local.originator = 1;
    remote->guiId = local.guiId;
    remote->originator = 0;
    // The remote leg points back to the local one through peerId, and shares its guiId and
    // relatedId.
    remote->state = LegState::Closed;
    remote->kind = LegKind::Remote;
    remote->peerId = local.callId;
    remote->notify = local.trState != 0 ? 1 : 0;
    remote->relatedId = local.relatedId;
    remote->statusText = CallStatusText(CallStatus::Calling);
    remote->displayName = local.displayName;
    remote->target = local.target;
    remote->targetClass = 6;
    // Exactly one leg of the pair notifies: the remote one when trState is set, otherwise the
    // local one.
    local.notify = remote->notify != 0 ? 0 : 1;
    return true;
}

void CallManagerState::MakeIndirectCall(CallRecord& service) {
    WriteLog("Make indirect call: %s. ServiceType: %d. %llu", service.dialledNumber.c_str(),
             service.serviceType, LogId(service.callId));
    // Service type 6 is not dialled now: the leg waits as pending and the timer leads to
    // CheckPendingServiceCall.
    if (service.serviceType == 6) {
        ShowConnectionStatus(CallStatusText(CallStatus::WaitingForHold));
        pendingServiceCall_ = service.callId;
        owner_.SetTimer(kTimerServiceCall, kServiceCallPollMs);
        return;
    }
    if (Requests().TransferCall(service.callId, "pbx:" + service.dialledNumber,
                                profileConfig_->GetHudConfig().queueSipPhone)) {
        service.state = LegState::Transfering;
    } else {
        // A failed transfer request clears trState, so the leg is no longer treated as
        // transferring.
        service.trState = 0;
    }
}

bool CallManagerState::CheckPendingServiceCall(const ActiveCallInfoList& calls) {
    if (pendingServiceCall_ == 0) {
        return false;
    }
    // Copied because pendingServiceCall_ may be cleared below while the id is still logged.
    const uint64_t pendingId = pendingServiceCall_;
    WriteLog("[CM] OnCallsListArrived ParkCall: %llu", LogId(pendingId));
    CallLock record(calls_.FindCallRecord(pendingId));
    if (!record) {
        // The service call ended while it waited: nothing waits any more, and this list and
        // the later ones are the ordinary calls lists again.
        WriteLog("[CM] Pending service call is gone: %llu", LogId(pendingId));
        pendingServiceCall_ = 0;
        return false;
    }
    // Lists of zero or one call go straight on to dialling.
    if (calls.size() > 1) {
        size_t held = 0;
        for (const ActiveCallInfo& call : calls) {
            WriteLog(
                "[CM] Call: %llu , Hold: %d, Caller DN: %s. UN: %s. Callee DN: %s. UN: %s. "
                "GUID: %s",
                LogId(call.callId), call.onHold ? 1 : 0, call.caller.displayName.c_str(),
                call.caller.number.c_str(), call.callee.displayName.c_str(),
                call.callee.number.c_str(), call.callGuid.c_str());
            if (call.onHold && !StringUtils::EqualsIgnoringCase(call.callGuid, record->callGuid)) {
                ++held;
            }
        }
        // Every call but this record's own must be on hold: with 3 calls and the other 2 held,
        // held is 2 and dialling goes on; with 1 of them held the timer is re-armed and the record
        // stays pending.
        if (held != calls.size() - 1) {
            owner_.SetTimer(kTimerServiceCall, kServiceCallPollMs);
            return true;
        }
    }
    pendingServiceCall_ = 0;
    // Any type but 6 makes MakeIndirectCall transfer at once rather than wait again.
    record->serviceType = 8;
    MakeIndirectCall(*record);
    return true;
}
