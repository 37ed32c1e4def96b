// Call events, instant messages and the dialog, presence and status events of watched
// extensions.
#include <algorithm>
#include <cctype>
#include <cinttypes>

#include "base/ThreadMutex.h"
#include "base/WriteLog.h"
#include "calls/CCallControl.h"
#include "calls/CCallManager.h"
#include "calls/CallControlCodes.h"
#include "calls/CallEventHeader.h"
#include "calls/CallManagerListener.h"
#include "calls/CallRequests.h"
#include "calls/CardViewServices.h"
#include "calls/CustomStatusEvent.h"
#include "calls/DecodeHtmlEntities.h"
#include "calls/DialerServices.h"
#include "calls/DialogListEvent.h"
#include "calls/EventRequests.h"
#include "calls/MwiListEvent.h"
#include "calls/PresenceEvent.h"
#include "calls/SplitCallEvent.h"
#include "calls/WatchEvents.h"
#include "calls/watch/HudLine.h"
#include "calls/watch/WatchedPhone.h"
#include "protocol/ActiveCallInfo.h"
#include "store/HudConfig.h"
#include "store/WinConfig.h"

namespace {

const CallEventHeader* HeaderOf(const Message& message) {
    return message.header.Get<CallEventHeader>();
}

// Tells every listener about the call of the message's header, holding the call table while they
// run; nothing when the message has no header or the call no record.
template <class Notify>
void NotifyAboutRecord(CallTable& calls, const std::vector<CallManagerListener*>& listeners,
                       const Message& message, Notify notify) {
    const CallEventHeader* header = HeaderOf(message);
    if (header == nullptr) {
        return;
    }
    CallLock record(calls.FindCallRecord(header->id));
    if (record) {
        for (CallManagerListener* listener : listeners) {
            notify(*listener, *record);
        }
    }
}

unsigned long long Id(uint64_t id) {
    return static_cast<unsigned long long>(id);
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Sends the event requests through the manager's call control (none before it is created).
class CallControlEventRequests final : public EventRequests {
public:
    explicit CallControlEventRequests(CCallControl* control) : control_(control) {}
    uint64_t SubscribeExtList() override { return HasControl() ? control_->SubscribeExtList() : 0; }
    uint64_t SubscribeMail(const std::string& extension) override {
        return HasControl() ? control_->SubscribeMail(extension) : 0;
    }
    uint64_t SubscribeCDR() override { return HasControl() ? control_->SubscribeCDR() : 0; }
    uint64_t SubscribeDialog(const std::string& extension) override {
        return HasControl() ? control_->SubscribeDialog(extension) : 0;
    }
    uint64_t SubscribePresence(const std::string& extension) override {
        return HasControl() ? control_->SubscribePresence(extension) : 0;
    }
    bool Unsubscribe(uint64_t subscriptionId) override {
        return HasControl() && control_->Unsubscribe(subscriptionId);
    }
    bool IncomingIMHandling(const std::string& extension, bool on) override {
        return HasControl() && control_->IncomingIMHandling(extension, on ? 1 : 0);
    }
    uint64_t SendIM(const std::string& from, const std::string& to, const std::string& displayName,
                    const std::string& userName, const std::string& type,
                    const std::string& subtype, const std::string& body) override {
        return HasControl() ? control_->SendIM(from, to, displayName, userName, type, subtype, body)
                            : 0;
    }
    bool ResponseIM(uint64_t messageId, int flag) override {
        return HasControl() && control_->ResponseIM(messageId, flag, 0);
    }
    bool SplitCall(uint64_t callId) override { return HasControl() && control_->SplitCall(callId); }
    bool ParkCall(uint64_t callId, const std::string& target) override {
        return HasControl() && control_->ParkCall(callId, target);
    }
    bool UpdateOnlineStatus(const std::string& extension, const std::string& status) override {
        return HasControl() && control_->UpdateOnlineStatus(extension, status);
    }
    bool UpdateCustomOnlineStatus(const std::string& extension, const std::string& status,
                                  const std::string& note) override {
        return HasControl() && control_->UpdateCustomOnlineStatus(extension, status, note);
    }
    bool DeleteVoiceMail(const std::string& extension,
                         const std::vector<int32_t>& messageIds) override {
        return HasControl() && control_->DeleteVoiceMail(extension, messageIds);
    }

private:
    bool HasControl() const { return control_ != nullptr; }
    CCallControl* control_;
};

}  // namespace

EventRequests& CCallManager::EventRequestsSender() {
    if (eventRequests_ == nullptr) {
        if (!ownEventRequests_) {
            ownEventRequests_ = std::make_unique<CallControlEventRequests>(callControl_.get());
        }
        eventRequests_ = ownEventRequests_.get();
    }
    return *eventRequests_;
}

void CCallManager::SetEventRequests(EventRequests* requests) {
    eventRequests_ = requests;
}

// ---- call events ----

void CCallManager::OnCallArrivedMessage(Message& message) {
    if (const CallOfferEvent* offer = message.payload.Get<CallOfferEvent>()) {
        for (CallManagerListener* listener : listeners_) {
            listener->OnCallArrived(*offer);
        }
    }
}

void CCallManager::OnCallOriginatedEx(Message& message) {
    if (const CallOfferEvent* offer = message.payload.Get<CallOfferEvent>()) {
        for (CallManagerListener* listener : listeners_) {
            listener->OnCallOriginated(*offer);
        }
    }
}

void CCallManager::OnMessagePlayed(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    if (header == nullptr) {
        return;
    }
    CallLock record(calls_.FindCallRecord(header->id));
    if (!record) {
        return;
    }
    record->playing = 0;
    for (CallManagerListener* listener : listeners_) {
        listener->OnMessagePlayed(*record);
    }
    // The park message has been played to the operator: the parked call's local leg ends.
    if (record->kind == LegKind::Local && record->parkState == ParkState::ParkOn) {
        record->state = LegState::Closed;
        Requests().CloseCall(record->callId);
        const uint64_t id = record->callId;
        record.Reset();
        calls_.DestroyCallRecord(id);
    }
}

void CCallManager::OnDtmfDetected(Message& message) {
    // The digit stays here: the panes only learn that one was detected.
    NotifyAboutRecord(calls_, listeners_, message,
                      [](CallManagerListener& listener, CallRecord& record) {
                          listener.OnDtmfDigitDetected(record);
                      });
}

void CCallManager::OnDtmfInjected(Message& message) {
    NotifyAboutRecord(
        calls_, listeners_, message,
        [](CallManagerListener& listener, CallRecord& record) { listener.OnDtmfInjected(record); });
}

void CCallManager::OnRequestFailed(Message& message) {
    const CodeTextEvent* failure = message.payload.Get<CodeTextEvent>();
    if (failure == nullptr) {
        return;
    }
    NotifyAboutRecord(calls_, listeners_, message,
                      [failure](CallManagerListener& listener, CallRecord& record) {
                          listener.OnRequestFailed(record, *failure);
                      });
}

void CCallManager::OnCdrArrived(Message& message) {
    if (const CdrEvent* cdr = message.payload.Get<CdrEvent>()) {
        for (CallManagerListener* listener : listeners_) {
            listener->OnCdrArrived(*cdr);
        }
    }
}

void CCallManager::OnImArrived(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const ImEvent* im = message.payload.Get<ImEvent>();
    if (header == nullptr || im == nullptr) {
        return;
    }
    EventRequestsSender().ResponseIM(header->id, 1);
    for (CallManagerListener* listener : listeners_) {
        listener->OnImArrived(*im);
    }
}

void CCallManager::OnImResponse(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const IntPairEvent* result = message.payload.Get<IntPairEvent>();
    if (header == nullptr || result == nullptr) {
        return;
    }
    const uint64_t messageId = header->id;
    for (CallManagerListener* listener : listeners_) {
        listener->OnImResponse(&messageId, *result);
    }
}

uint64_t CCallManager::SendIM(const std::string& number, const std::string& body,
                              const std::string& type, const std::string& subtype) {
    if (profileConfig_ == nullptr) {
        return 0;
    }
    const HudConfig& hud = profileConfig_->GetHudConfig();
    return EventRequestsSender().SendIM(hud.queueSipPhone, "tel:" + number, hud.ownDisplayName,
                                        std::string(), type, subtype, body);
}

void CCallManager::OnCallSplit(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const SplitCallEvent* split = message.payload.Get<SplitCallEvent>();
    if (header == nullptr || split == nullptr) {
        return;
    }
    const uint64_t splitId = header->id;
    const CallOfferEvent& side1 = split->first;
    const CallOfferEvent& side2 = split->second;
    WriteLog("[CM] CallIsSplit: %llu. UserInfo1: %s [%llu]. UserInfo2: %s [%llu]", Id(splitId),
             side1.From.c_str(), Id(side1.OrigCallID), side2.From.c_str(), Id(side2.OrigCallID));
    CallLock record(calls_.FindCallRecord(splitId));
    if (!record) {
        WriteLog("[CM] Split call not found. CallID: %llu", Id(splitId));
        return;
    }
    // Two legs with one id cannot be told apart; the call stays as it was.
    if (side1.OrigCallID == 0 || side2.OrigCallID == 0 || side1.OrigCallID == side2.OrigCallID) {
        WriteLog("[CM] Call split failed. CallID: %llu", Id(splitId));
        Dialer().SetCallControlsState(*record, 1);
        Dialer().DrawGuiCall(record->guiId);
        return;
    }
    const std::string ownSide = "pbx:" + profileConfig_->GetHudConfig().queueSipPhone;
    const bool operatorIsSide2 = EqualsIgnoringCase(side2.From, ownSide);
    const uint64_t localId = operatorIsSide2 ? side2.OrigCallID : side1.OrigCallID;
    const uint64_t partyId = operatorIsSide2 ? side1.OrigCallID : side2.OrigCallID;

    // What the new legs take over, read before the split record goes: the exchange may give
    // one of the new legs the split call's own id.
    const CallRecord before = *record;
    RemoveActiveCall(splitId);
    record.Reset();
    calls_.DestroyCallRecord(splitId);

    CallLock local(calls_.CreateCallRecord(localId));
    local->kind = LegKind::Local;
    local->state = LegState::Joined;
    local->viaExchange = 1;
    local->peerId = partyId;
    local->notify = 1;
    local->originator = operatorIsSide2 ? 0 : 1;
    local->displayName = before.displayName;
    local->target = before.target;
    local->guiId = before.guiId;
    local->callGuid = before.callGuid;
    local->joinTime = before.joinTime;
    local->startTime = before.startTime;
    local->statusText = before.statusText;
    local->targetClass = 2;
    AddActiveCall(localId);
    SetActiveCall(localId);

    CallLock remote(calls_.CreateCallRecord(partyId));
    remote->kind = LegKind::Remote;
    remote->state = LegState::Joined;
    remote->callGuid = local->callGuid;
    remote->joinTime = local->joinTime;
    remote->startTime = local->startTime;
    remote->statusText = local->statusText;
    remote->viaExchange = 1;
    remote->peerId = localId;
    remote->originator = operatorIsSide2 ? 1 : 0;
    remote->targetClass = 2;
    remote.Reset();

    for (CallManagerListener* listener : listeners_) {
        listener->OnCallJoined(*local);
    }
    WriteLog("[CM] Call was split successfully");
}

void CCallManager::OnCallsListArrived(Message& message) {
    const ActiveCallInfoList* calls = message.payload.Get<ActiveCallInfoList>();
    if (calls == nullptr) {
        return;
    }
    WriteLog("[CM] OnCallsListArrived size: %d", static_cast<int>(calls->size()));
    if (CheckPendingServiceCall(*calls)) {
        return;
    }
    const std::string ownPhone = profileConfig_->GetHudConfig().queueSipPhone;
    // The row shows the party on the other end of the operator's telephone.
    auto showParty = [&](CallRecord& record, const ActiveCallInfo& entry) {
        const PartyInfo& other = entry.callee.number == ownPhone ? entry.caller : entry.callee;
        record.target = other.number;
        DecodeHtmlEntities(other.displayName, record.displayName);
        Dialer().UpdateGuiCall(record.guiId, record.target, record.displayName);
    };
    for (const ActiveCallInfo& entry : *calls) {
        WriteLog(
            "[CM] Call: %llu , Hold: %d, Caller DN: %s. UN: %s. Callee DN: %s. UN: %s. GUID: %s",
            Id(entry.callId), entry.onHold ? 1 : 0, entry.caller.displayName.c_str(),
            entry.caller.number.c_str(), entry.callee.displayName.c_str(),
            entry.callee.number.c_str(), entry.callGuid.c_str());
        CallLock record(calls_.FindCallRecord(entry.callId));
        if (record) {
            showParty(*record, entry);
            if (record->viaExchange != 0) {
                continue;
            }
            if (record->holdState != 0) {
                WriteLog("[CM] Call is held: %llu", Id(entry.callId));
            } else if (record->splitRequested == 0 && record->monitorMode == 0) {
                WriteLog("[CM] SplitCall: %llu", Id(entry.callId));
                record->splitRequested = 1;
                EventRequestsSender().SplitCall(entry.callId);
            }
            continue;
        }
        // An entry without a GUID would match any row whose call has none yet.
        if (entry.callGuid.empty() || entry.onHold) {
            continue;
        }
        CallLock row(calls_.FindGuiCallByGUID(entry.callGuid));
        if (row) {
            showParty(*row, entry);
            Dialer().SetBargeinCall(row->guiId);
        }
    }
}

void CCallManager::OnCallHeld(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const IntPairEvent* answer = message.payload.Get<IntPairEvent>();
    if (header == nullptr || answer == nullptr) {
        return;
    }
    const uint64_t callId = header->id;
    const bool success = answer->first != 0;
    const int hold = answer->second;
    WriteLog("[CM] OnCallHeld. %llu %d Result: %s", Id(callId), hold,
             success ? "Success" : "Failure");
    CallLock record(calls_.FindCallRecord(callId));
    const int32_t request = hold != 0 ? HoldState::RequestOn : HoldState::RequestOff;
    // Only the answer to the request still outstanding counts; a late or repeated one would
    // undo what the first answer started.
    if (!record || record->holdPhase != 2 || record->holdState != request) {
        return;
    }
    if (success) {
        Dialer().OnCallHoldResult(*record, 1);
        record->holdState = request + 2;
        if (!record->parkTarget.empty()) {
            EventRequestsSender().ParkCall(record->callId, record->parkTarget);
        }
        return;
    }
    WriteLog("Failed to %s call: %llu",
             request == HoldState::RequestOn ? "RequestOn" : "RequestOff", Id(callId));
    Dialer().OnCallHoldResult(*record, 0);
    record->holdPhase = 0;
    record->holdState = 0;
    record->parkState = 0;
    ReconnectOperator(record, true);
}

void CCallManager::OnCallParked(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const CodeTextEvent* answer = message.payload.Get<CodeTextEvent>();
    if (header == nullptr || answer == nullptr) {
        return;
    }
    const uint64_t callId = header->id;
    const bool success = answer->code != 0;
    WriteLog("[CM] OnCallParked. %llu Ext:%s Result: %s", Id(callId), answer->text.c_str(),
             success ? "Success" : "Failure");
    CallLock record(calls_.FindCallRecord(callId));
    if (!record) {
        return;
    }
    if (success) {
        // The exchange now closes the leg; its close plays the park message to the operator.
        record->parkState = ParkState::ParkOn;
        return;
    }
    WriteLog("Failed to park call: %llu", Id(callId));
    record->parkState = 0;
    ReconnectOperator(record, false);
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
            WriteLog("[CM] Stop playing. %llu", Id(callId));
        }
        StopSound(*record);
    }
    CloseLeg(*record);
    Finalize(*record);
    record.Reset();
    calls_.DestroyCallRecord(callId);
}

// ---- watched extensions ----

WatchedPhone* CCallManager::FindLinePhone(HudLine& line, const std::string& extension) {
    if (!line.ownExtension.empty() && extension == line.ownExtension) {
        return line.ownPhone.get();
    }
    return line.FindPhone(extension);
}

void CCallManager::OnDialog(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const DialogListEvent* list = message.payload.Get<DialogListEvent>();
    if (header == nullptr || list == nullptr) {
        return;
    }
    auto found = dialogSubscriptions_.find(header->id);
    if (found != dialogSubscriptions_.end()) {
        const std::string extension = found->second;
        OnDliagInfoNotify(header->tag, extension, list->dialogs);
    }
}

void CCallManager::OnDliagInfoNotify(int32_t lineId, const std::string& extension,
                                     const std::vector<DialogInfo>& dialogs) {
    HudLine* line = FindLine(lineId);
    if (line == nullptr) {
        WriteLog("[CM] OnDliagInfoNotify error: %d", lineId);
        return;
    }
    WatchedPhone* phone = FindLinePhone(*line, extension);
    if (phone == nullptr) {
        return;
    }
    const HudConfig* directory = profileConfig_ ? &profileConfig_->GetHudConfig() : nullptr;
    for (const DialogInfo& dialog : dialogs) {
        ApplyDialogInfo(*phone, extension, dialog, directory);
        if (shell_ != nullptr && CardView().HasCard(*phone)) {
            CardView().UpdateCallState(*phone);
        } else {
            WriteLog("[WATCHLIST] ModifyCard: Watched card not found. %p",
                     static_cast<void*>(phone));
        }
        if (phone->ownPhone != 0 && shell_ != nullptr) {
            Dialer().OnDlgEvent(dialog);
        }
    }
}

void CCallManager::OnPresence(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const PresenceEvent* presence = message.payload.Get<PresenceEvent>();
    if (header == nullptr || presence == nullptr) {
        return;
    }
    auto found = presenceSubscriptions_.find(header->id);
    if (found != presenceSubscriptions_.end()) {
        const std::string extension = found->second;
        OnPresenceChanged(header->tag, extension, presence->items);
    }
}

void CCallManager::OnPresenceChanged(int32_t lineId, const std::string& extension,
                                     const std::vector<PresenceItem>& items) {
    WriteLog("[CM] OnPresenceChanged: %s ", extension.c_str());
    HudLine* line = FindLine(lineId);
    if (line == nullptr) {
        return;
    }
    WatchedPhone* phone = FindLinePhone(*line, extension);
    if (phone == nullptr) {
        return;
    }
    const int mask = ApplyPresenceItems(*phone, items);
    if (mask == 0) {
        return;
    }
    phone->presenceChanges = mask;
    if (shell_ == nullptr) {
        return;
    }
    if (CardView().HasCard(*phone)) {
        CardView().SetPresence(*phone);
    }
    if (phone->ownPhone != 0) {
        Dialer().UpdateLineStatus(mask, true);
    }
}

void CCallManager::OnCustomStatus(Message& message) {
    const CustomStatusEvent* status = message.payload.Get<CustomStatusEvent>();
    HudLine* line = FindLine(0);
    if (status == nullptr || line == nullptr) {
        return;
    }
    WatchedPhone* phone = FindLinePhone(*line, status->extension);
    if (phone == nullptr) {
        return;
    }
    if (ApplyCustomStatus(*phone, status->status, status->note) == CustomStatusResult::Changed &&
        shell_ != nullptr) {
        CardView().RefreshCard(*phone);
    }
}

void CCallManager::OnMwiList(Message& message) {
    if (const MwiListEvent* list = message.payload.Get<MwiListEvent>()) {
        for (CallManagerListener* listener : listeners_) {
            listener->OnMwiListArrived(list->entries);
        }
    }
}

void CCallManager::UpdateOnlineStatus(const std::string& extension, const std::string& status) {
    EventRequestsSender().UpdateOnlineStatus(extension, status);
}

void CCallManager::UpdateCustomOnlineStatus(WatchedPhone& phone, const std::string& note) {
    // The phone's own note changes when the exchange echoes it back.
    EventRequestsSender().UpdateCustomOnlineStatus(phone.number, phone.GetStatus(), note);
}
