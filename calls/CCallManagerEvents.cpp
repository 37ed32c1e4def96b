// The event requests of the manager: how they reach the call control, and the operator's own
// presence.
#include <string>

#include "base/WriteLog.h"
#include "calls/CCallControl.h"
#include "calls/CCallManager.h"
#include "calls/EventRequests.h"
#include "calls/watch/WatchedPhone.h"

namespace {

// Sends the event requests through the manager's call control (none before it is created).
class CallControlEventRequests final : public EventRequests {
public:
    // Keeps the pointer it is given at construction and never changes it; while that pointer is
    // null, every request below returns 0 or false without reaching a call control.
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
        // The interface's bool is turned into the 1 or 0 the call control takes.
        return HasControl() && control_->IncomingIMHandling(extension, on ? 1 : 0);
    }
    uint64_t SendIM(const std::string& from, const std::string& to, const std::string& displayName,
                    const std::string& userName, const std::string& type,
                    const std::string& subtype, const std::string& body) override {
        return HasControl() ? control_->SendIM(from, to, displayName, userName, type, subtype, body)
                            : 0;
    }
    bool ResponseIM(uint64_t messageId, int flag) override {
        // The call control's third argument is always 0 here, whatever the flag is.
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
    // Each forwarding method checks this first, so a null control gives 0 for id-returning
    // requests and false for the rest.
    bool HasControl() const { return control_ != nullptr; }
    CCallControl* control_;
};

}  // namespace

// Returns the sender set through SetEventRequests when there is one; otherwise returns the
// manager's own sender.
EventRequests& CCallManager::EventRequestsSender() {
    if (eventRequests_ == nullptr) {
        if (!ownEventRequests_) {
            // The own sender is made at most once and then reused. It wraps callControl_ as that
            // pointer stands at this first call.
            ownEventRequests_ = std::make_unique<CallControlEventRequests>(callControl_.get());
        }
        // Once set here, eventRequests_ is used as it is on later calls until SetEventRequests
        // changes it.
        eventRequests_ = ownEventRequests_.get();
    }
    return *eventRequests_;
}

// The manager does not take ownership of the pointer, so the object must stay alive while it is
// installed. Passing null makes the next EventRequestsSender call fall back to the own sender.
void CCallManager::SetEventRequests(EventRequests* requests) {
    eventRequests_ = requests;
}

void CCallManager::UpdateOnlineStatus(const std::string& extension, const std::string& status) {
    EventRequestsSender().UpdateOnlineStatus(extension, status);
}

// The status sent is the phone's current one, so this request changes only the note.
void CCallManager::UpdateCustomOnlineStatus(WatchedPhone& phone, const std::string& note) {
    // The phone's own note changes when the exchange echoes it back.
    EventRequestsSender().UpdateCustomOnlineStatus(phone.number, phone.GetStatus(), note);
}
