// Placing and controlling calls, and the active-call list.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "base/StringUtils.h"
#include "base/WriteLog.h"
#include "calls/CCallManager.h"
#include "calls/CallRequests.h"
#include "calls/DialerServices.h"
#include "platform/MessageTarget.h"
#include "platform/StringTable.h"
#include "protocol/ActiveCallInfo.h"
#include "store/WinConfig.h"

namespace {

// The program's long name, the caller name the operator's own telephone shows for our calls.
constexpr uint32_t kProgramLongNameId = 359;
constexpr uint32_t kServiceCallPollMs = 200;

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The target class of a dialled number from the exchange's extension type.
int32_t TargetClassOf(int extensionType) {
    switch (extensionType) {
        case 0:
            return 0;
        case 1:
            return 2;
        case 3:
            return 4;
        case 4:
            return 1;
        case 7:
            return 3;
        default:
            return 5;
    }
}

}  // namespace

std::string CCallManager::OwnPhoneDestination() const {
    return "pbx:" + Trimmed(profileConfig_->GetHudConfig().queueSipPhone);
}

int64_t CCallManager::Now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool CCallManager::MakeCall(bool serviceCall, const std::string& number,
                            const std::string& displayName, int32_t guiId) {
    const HudConfig& hud = profileConfig_->GetHudConfig();
    uint64_t callId = 0;
    if (!Requests().CreateCall(callId, "system", OwnPhoneDestination(),
                               strings::Load(kProgramLongNameId), "", 5)) {
        return false;
    }
    CallLock lock(calls_.CreateCallRecord(callId));
    CallRecord& record = *lock;
    record.kind = LegKind::Local;
    record.dialledNumber = number;
    record.ownParty = hud.username;
    if (serviceCall) {
        const auto& keys = profileConfig_->GetProgKeyList().keys;
        const ProgKey* exact = nullptr;
        for (const ProgKey& key : keys) {
            if (key.code == number) {
                exact = &key;
                break;
            }
        }
        if (exact != nullptr) {
            record.serviceType = exact->kind;
            record.target = exact->name;
        } else {
            record.extendedService = 1;
            record.target = number;
            int mode = 0;
            for (const ProgKey& key : keys) {
                const int keyMode = key.kind >= 2 && key.kind <= 4 ? key.kind - 1 : 0;
                if (keyMode != 0 && !key.code.empty() && number.rfind(key.code, 0) == 0) {
                    mode = keyMode;
                }
            }
            if (mode != 0) {
                record.monitorMode = mode;
                record.target = number.size() > 3 ? number.substr(3) : std::string();
            }
        }
    } else {
        record.target = number;
    }
    record.displayName = displayName;
    record.serviceCall = serviceCall ? 1 : 0;
    record.originator = 1;
    record.startTime = Now();
    record.guiId = guiId;
    record.notify = 1;
    record.targetClass = TargetClassOf(hud.GetExtensionType(number));
    AddActiveCall(callId);
    SetActiveCall(callId);
    return true;
}

bool CCallManager::CallRemoteParty(CallRecord& local) {
    WriteLog("[CM] Calling to remote party. Target: %s. T: %s. H: %s.", local.target.c_str(),
             TrStateName(local.trState), HoldStateName(local.holdState));
    const std::string destination =
        "tel:" + (local.trState != 0 ? local.target : local.dialledNumber);
    uint64_t callId = 0;
    if (!Requests().CreateCall(callId, "system", destination,
                               profileConfig_->GetHudConfig().ownDisplayName, local.ownParty, 0)) {
        local.statusText = "Call failed";
        return false;
    }
    CallLock lock(calls_.CreateCallRecord(callId));
    CallRecord& remote = *lock;
    local.peerId = callId;
    local.startTime = Now();
    local.originator = 1;
    remote.guiId = local.guiId;
    remote.originator = 0;
    remote.state = LegState::Closed;
    remote.kind = LegKind::Remote;
    remote.peerId = local.callId;
    remote.notify = local.trState != 0 ? 1 : 0;
    remote.relatedId = local.relatedId;
    remote.statusText = "Calling...";
    remote.displayName = local.displayName;
    remote.target = local.target;
    remote.targetClass = 6;
    local.notify = remote.notify != 0 ? 0 : 1;
    return true;
}

void CCallManager::MakeIndirectCall(CallRecord& service) {
    WriteLog("Make indirect call: %s. ServiceType: %d. %llu", service.dialledNumber.c_str(),
             service.serviceType, LogId(service.callId));
    if (service.serviceType == 6) {
        ShowConnectionStatus("Waiting for hold...");
        pendingServiceCall_ = service.callId;
        window_->SetTimer(kTimerServiceCall, std::chrono::milliseconds(kServiceCallPollMs),
                          TimerMode::Once);
        return;
    }
    if (Requests().TransferCall(service.callId, "pbx:" + service.dialledNumber,
                                profileConfig_->GetHudConfig().queueSipPhone)) {
        service.state = LegState::Transfering;
    } else {
        service.trState = 0;
    }
}

bool CCallManager::CheckPendingServiceCall(const ActiveCallInfoList& calls) {
    if (pendingServiceCall_ == 0) {
        return false;
    }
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
        if (held != calls.size() - 1) {
            window_->SetTimer(kTimerServiceCall, std::chrono::milliseconds(kServiceCallPollMs),
                              TimerMode::Once);
            return true;
        }
    }
    pendingServiceCall_ = 0;
    record->serviceType = 8;
    MakeIndirectCall(*record);
    return true;
}

int CCallManager::InterceptCall(uint64_t callId) {
    Requests().RedirectCall(callId, "tel:" + profileConfig_->GetHudConfig().username, "", "");
    return 1;
}

int CCallManager::ParkCall(int32_t guiId, const std::string& parkTarget) {
    CallLock found(calls_.FindCallByGuiId(guiId));
    if (!found) {
        WriteLog("ActiveGuiCall is null. guiID=%d", guiId);
        return 0;
    }
    if (found->state != LegState::Joined || found->transferType != 0) {
        WriteLog("ActiveGuiCall can't be parked: State=%s. %llu", LegStateName(found->state),
                 LogId(found->callId));
        return 0;
    }
    CallLock peer(calls_.FindCallRecord(found->peerId));
    CallRecord* record = found.get();
    if (!activeCalls_.IsCurrent(record->callId)) {
        if (!peer) {
            WriteLog(" GuiCall is active. guiID=%d. %llu ActiveCID: %llu", guiId,
                     LogId(record->callId), LogId(activeCalls_.Current()));
            return 0;
        }
        if (!activeCalls_.IsCurrent(peer->callId)) {
            WriteLog("Joined call is not active. guiID=%d. %llu ActiveCID: %llu", guiId,
                     LogId(record->callId), LogId(activeCalls_.Current()));
            return 0;
        }
        // The peer stands for the call: it is the one to park.
        CallRecord* other = record;
        record = peer.get();
        record->parkTarget = parkTarget;
        record->parkState = ParkState::RequestOn;
        record->notify = 0;
        other->guiId = guiId;
        other->parkTarget = parkTarget;
        other->parkState = ParkState::RequestOn;
        return UnjoinForPark(*record, *other);
    }
    record->parkTarget = parkTarget;
    record->parkState = ParkState::RequestOn;
    record->notify = 0;
    if (!peer) {
        return 0;
    }
    peer->guiId = guiId;
    peer->parkTarget = parkTarget;
    peer->parkState = ParkState::RequestOn;
    return UnjoinForPark(*record, *peer);
}

int CCallManager::UnjoinForPark(CallRecord& record, CallRecord& peer) {
    const bool sent = record.originator != 0 ? Requests().UnjoinCalls(record.callId, peer.callId)
                                             : Requests().UnjoinCalls(peer.callId, record.callId);
    return sent ? 1 : 0;
}

void CCallManager::TransferCall(CallRecord& record, const std::string& target, int32_t guiId) {
    WriteLog("[CM] CCallManager::TransferCall: Type: %d, Target: %s. ActiveCID: %llu",
             record.transferType, target.c_str(), LogId(activeCalls_.Current()));
    if (record.state != LegState::Joined) {
        WriteLog("WARNING: Transfer failed. Call is not joined. State = %s",
                 LegStateName(record.state));
        return;
    }
    CallLock peer(calls_.FindCallRecord(record.peerId));
    if (!peer) {
        // A joined leg without its partner cannot be split; the call stays as it is.
        WriteLog("WARNING: Transfer failed. No joined call. %llu", LogId(record.callId));
        return;
    }
    if (record.relatedId != 0) {
        RemoveActiveCall(record.callId);
        peer->trState = TrState::Finished;
        peer->relatedId = record.relatedId;
        peer->guiId = record.guiId;
        peer->transferType = TransferType::Attended;
        peer->notify = 1;
        record.trState = TrState::Finished;
        record.transferType = TransferType::Attended;
        record.notify = 0;
    } else {
        record.relatedId = record.peerId;
        record.notify = 1;
        peer->peerId = 0;
        peer->guiId = guiId;
        peer->transferType = record.transferType;
        record.peerId = 0;
    }
    WriteLog("[CM] UnjoinCall: %llu %llu", LogId(record.callId), LogId(peer->callId));
    Unjoin(record, *peer);
}

void CCallManager::CancelTransfer(CallRecord& record) {
    WriteLog("Cancel transfer : %llu", LogId(record.callId));
    record.trState = 0;
    record.transferType = 0;
    CallLock peer(calls_.FindCallRecord(record.peerId));
    CallLock held(calls_.FindCallRecord(record.relatedId));
    if (peer) {
        WriteLog("Canceltransfer: Joined Call State: %s. CallState: %s", LegStateName(peer->state),
                 LegStateName(record.state));
        if (record.state == LegState::Joined) {
            record.rejoining = 1;
            Unjoin(record, *peer);
            return;
        }
        CloseLeg(*peer);
        const uint64_t peerId = peer->callId;
        peer.Reset();
        calls_.DestroyCallRecord(peerId);
        record.peerId = 0;
        if (record.playing != 0) {
            StopSound(record);
        }
        if (held) {
            if (held->playing != 0) {
                StopSound(*held);
            }
            record.relatedId = 0;
            held->peerId = record.callId;
            Requests().JoinCalls(record.callId, held->callId);
        } else {
            WriteLog("CancelTransfer: Invalid xfer call. %llu", LogId(record.callId));
            Dialer().FinalizeCall(record);
            calls_.DestroyCallRecord(record.callId);
        }
        return;
    }
    if (held) {
        if (held->playing != 0) {
            StopSound(*held);
        }
        record.relatedId = 0;
        held->peerId = record.callId;
        held->notify = 1;
        Requests().JoinCalls(record.callId, held->callId);
    } else {
        WriteLog("CancelTransfer: Invalid xfer call. %llu", LogId(record.callId));
    }
}

int CCallManager::CloseCall(uint64_t callId, int32_t& guiId) {
    guiId = 0;
    CallLock found(calls_.FindCallRecord(callId));
    if (!found) {
        return 0;
    }
    CallRecord& record = *found;
    WriteLog("[CM] CloseCall: %llu. %s", LogId(callId),
             record.kind == LegKind::Remote ? "Remote" : "Local");
    RemoveActiveCall(callId);
    auto pickNext = [this, &guiId]() {
        const uint64_t next = activeCalls_.Newest();
        SetActiveCall(next);
        CallLock nextRecord(calls_.FindCallRecord(next));
        guiId = nextRecord ? nextRecord->guiId : 0;
    };
    if (record.kind == LegKind::Remote) {
        if (record.playing != 0) {
            WriteLog("[CM] Stop playing. %llu", LogId(callId));
            StopSound(record);
        }
        CloseLeg(record);
        found.Reset();
        calls_.DestroyCallRecord(callId);
        pickNext();
        return 1;
    }
    if (activeCalls_.IsCurrent(callId)) {
        pickNext();
    }
    switch (record.state) {
        case LegState::Confirmed:
        case LegState::Joined: {
            record.statusText = "Call ended";
            Dialer().FinalizeCall(record);
            CloseLeg(record);
            const uint64_t peerId = record.peerId;
            {
                CallLock peer(calls_.FindCallRecord(peerId));
                if (peer) {
                    CloseLeg(*peer);
                }
            }
            if (peerId != 0) {
                calls_.DestroyCallRecord(peerId);
            }
            found.Reset();
            calls_.DestroyCallRecord(callId);
            return 1;
        }
        case LegState::Closed:
            found.Reset();
            calls_.DestroyCallRecord(callId);
            return 0;
        case LegState::Unjoined:
            record.statusText = "Call ended";
            Dialer().FinalizeCall(record);
            CloseLeg(record);
            return 1;
        case LegState::Trying:
        case LegState::Ringing: {
            const int result = record.monitorMode != 0 ? 1 : 0;
            Requests().CloseCall(callId);
            found.Reset();
            calls_.DestroyCallRecord(callId);
            return result;
        }
        default:
            return 1;
    }
}

bool CCallManager::GetActiveCalls() {
    WriteLog("[CM] Total calls: %d", static_cast<int>(calls_.CountCallRecords()));
    return Requests().GetActiveCalls(profileConfig_->GetHudConfig().queueSipPhone);
}

void CCallManager::AddActiveCall(uint64_t callId) {
    WriteLog("[CM] AddActiveCall: %llu", LogId(callId));
    activeCalls_.Add(callId);
}

void CCallManager::SetActiveCall(uint64_t callId) {
    WriteLog("[CM] SetActiveCall: %llu", LogId(callId));
    activeCalls_.SetCurrent(callId);
}

void CCallManager::RemoveActiveCall(uint64_t callId) {
    if (activeCalls_.Remove(callId)) {
        WriteLog("[CM] Removed ActiveCall: %llu. Remaining: %d", LogId(callId),
                 static_cast<int>(activeCalls_.Ids().size()));
    }
}

void CCallManager::PickNextActiveCall() {
    SetActiveCall(activeCalls_.Newest());
}

void CCallManager::CloseLeg(CallRecord& record) {
    record.state = LegState::Closed;
    Requests().CloseCall(record.callId);
}

void CCallManager::StopSound(CallRecord& record) {
    Requests().PlayMessage(record.callId, "", 0);
    record.playing = 0;
}

void CCallManager::Finalize(CallRecord& record) {
    Dialer().FinalizeCall(record);
}

bool CCallManager::Join(CallRecord& a, CallRecord& b) {
    return a.originator != 0 || b.originator == 0 ? Requests().JoinCalls(a.callId, b.callId)
                                                  : Requests().JoinCalls(b.callId, a.callId);
}

bool CCallManager::Unjoin(CallRecord& a, CallRecord& b) {
    return a.originator != 0 || b.originator == 0 ? Requests().UnjoinCalls(a.callId, b.callId)
                                                  : Requests().UnjoinCalls(b.callId, a.callId);
}

uint64_t CCallManager::ReconnectToHeld(CallRecord& held, bool originator, int32_t targetClass) {
    uint64_t callId = 0;
    if (!Requests().CreateCall(callId, "system", OwnPhoneDestination(),
                               strings::Load(kProgramLongNameId), "", 5)) {
        return 0;
    }
    CallLock lock(calls_.CreateCallRecord(callId));
    CallRecord& leg = *lock;
    leg.kind = LegKind::Local;
    leg.peerId = held.callId;
    leg.target = held.target;
    leg.displayName = held.displayName;
    leg.serviceCall = 0;
    leg.startTime = Now();
    leg.guiId = held.guiId;
    leg.notify = 1;
    leg.originator = originator ? 1 : 0;
    leg.targetClass = targetClass;
    leg.ownParty = profileConfig_->GetHudConfig().username;
    AddActiveCall(callId);
    SetActiveCall(callId);
    return callId;
}

void CCallManager::ReconnectOperator(CallLock& record, bool logStop) {
    if (ReconnectToHeld(*record, true, 2) != 0) {
        record->originator = 0;
        return;
    }
    // Not even a new leg could be asked for: the call ends rather than staying on hold.
    const uint64_t callId = record->callId;
    if (record->playing != 0) {
        if (logStop) {
            WriteLog("[CM] Stop playing. %llu", LogId(callId));
        }
        StopSound(*record);
    }
    CloseLeg(*record);
    Finalize(*record);
    record.Reset();
    calls_.DestroyCallRecord(callId);
}
