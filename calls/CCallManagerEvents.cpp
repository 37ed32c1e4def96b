// Call events, instant messages and the dialog, presence and status events of watched
// extensions.
#include <cinttypes>

#include "base/ThreadMutex.h"
#include "base/WriteLog.h"
#include "calls/CCallControl.h"
#include "calls/CCallManager.h"
#include "calls/CConsoleWndBase.h"
#include "calls/CallControlCodes.h"
#include "calls/CallEventHeader.h"
#include "calls/CallRequests.h"
#include "calls/CardViewServices.h"
#include "calls/CustomStatusEvent.h"
#include "calls/DialerServices.h"
#include "calls/DialogListEvent.h"
#include "calls/EventRequests.h"
#include "calls/MwiListEvent.h"
#include "calls/PresenceEvent.h"
#include "calls/WatchEvents.h"
#include "calls/watch/HudLine.h"
#include "calls/watch/WatchedPhone.h"
#include "store/HudConfig.h"
#include "store/WinConfig.h"

namespace {

const CallEventHeader* HeaderOf(const Message& message) {
    return message.header.Get<CallEventHeader>();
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
        for (CConsoleWndBase* listener : listeners_) {
            listener->OnCallArrived(*offer);
        }
    }
}

void CCallManager::OnCallOriginatedEx(Message& message) {
    if (const CallOfferEvent* offer = message.payload.Get<CallOfferEvent>()) {
        for (CConsoleWndBase* listener : listeners_) {
            listener->OnCallOriginated(*offer);
        }
    }
}

void CCallManager::OnMessagePlayed(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    if (header == nullptr) {
        return;
    }
    CallLock record(FindCallRecord(header->id));
    if (!record) {
        return;
    }
    record->playing = 0;
    for (CConsoleWndBase* listener : listeners_) {
        listener->OnMessagePlayed(*record);
    }
    // The park message has been played to the operator: the parked call's local leg ends.
    if (record->kind == LegKind::Local && record->parkState == ParkState::ParkOn) {
        record->state = LegState::Closed;
        Requests().CloseCall(record->callId);
        const uint64_t id = record->callId;
        record.Reset();
        DestroyCallRecord(id);
    }
}

void CCallManager::OnDtmfDetected(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    if (header == nullptr) {
        return;
    }
    // The digit stays here: the panes only learn that one was detected.
    CallLock record(FindCallRecord(header->id));
    if (record) {
        for (CConsoleWndBase* listener : listeners_) {
            listener->OnDtmfDigitDetected(*record);
        }
    }
}

void CCallManager::OnDtmfInjected(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    if (header == nullptr) {
        return;
    }
    CallLock record(FindCallRecord(header->id));
    if (record) {
        for (CConsoleWndBase* listener : listeners_) {
            listener->OnDtmfInjected(*record);
        }
    }
}

void CCallManager::OnRequestFailed(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const CodeTextEvent* failure = message.payload.Get<CodeTextEvent>();
    if (header == nullptr || failure == nullptr) {
        return;
    }
    CallLock record(FindCallRecord(header->id));
    if (record) {
        for (CConsoleWndBase* listener : listeners_) {
            listener->OnRequestFailed(*record, *failure);
        }
    }
}

void CCallManager::OnCdrArrived(Message& message) {
    if (const CdrEvent* cdr = message.payload.Get<CdrEvent>()) {
        for (CConsoleWndBase* listener : listeners_) {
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
    for (CConsoleWndBase* listener : listeners_) {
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
    for (CConsoleWndBase* listener : listeners_) {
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

void CCallManager::OnCallSplit(Message&) {}

void CCallManager::OnCallsListArrived(Message& message) {
    const ActiveCallInfoList* calls = message.payload.Get<ActiveCallInfoList>();
    if (calls != nullptr && CheckPendingServiceCall(*calls)) {
        return;
    }
}

void CCallManager::OnCallHeld(Message&) {}
void CCallManager::OnCallParked(Message&) {}

// ---- watched extensions ----

WatchedPhone* CCallManager::FindLinePhone(HudLine& line, const std::string& extension) {
    if (!line.ownExtension.empty() && extension == line.ownExtension) {
        return line.ownPhone.get();
    }
    return line.FindPhone(extension);
}

void CCallManager::OnDialogArrived(Message& message) {
    const CallEventHeader* header = HeaderOf(message);
    const DialogListEvent* list = message.payload.Get<DialogListEvent>();
    if (header == nullptr || list == nullptr) {
        return;
    }
    auto found = dialogSubscriptions.find(header->id);
    if (found != dialogSubscriptions.end()) {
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
    auto found = presenceSubscriptions.find(header->id);
    if (found != presenceSubscriptions.end()) {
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
        for (CConsoleWndBase* listener : listeners_) {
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
