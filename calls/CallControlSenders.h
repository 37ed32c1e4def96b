/*
 * Adapts the call manager's two request interfaces to a CCallControl by forwarding each request to
 * the method of the same name. CallControlRequests holds a reference to a control that must
 * outlive it and passes arguments through, converting only the hold flag and the GUID error.
 * CallControlEventRequests instead holds a reference to the manager's unique_ptr. It therefore
 * reaches whatever control the pointer holds at each call, including one created or replaced after
 * the sender. While that pointer is empty, requests return 0 or false. The unique_ptr itself must
 * outlive the sender.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "callcontrol/CCallControl.h"
#include "callcontrol/TransferError.h"
#include "calls/CallRequests.h"
#include "calls/EventRequests.h"

// The senders through which the call manager's requests reach its own call control; a test puts
// its recorders in their place.

// Sends the call requests through the manager's call control.
class CallControlRequests final : public CallRequests {
public:
    // Stores a reference, so the control must stay alive as long as this sender does.
    explicit CallControlRequests(CCallControl& control) : control_(control) {}

    bool CreateCall(uint64_t& callId, const std::string& originator, const std::string& destination,
                    const std::string& display, const std::string& second,
                    int serviceType) override {
        return control_.CreateCall(callId, originator, destination, display, second, serviceType);
    }
    bool CloseCall(uint64_t callId) override { return control_.CloseCall(callId); }
    bool TransferCall(uint64_t callId, const std::string& target,
                      const std::string& text) override {
        return control_.TransferCall(callId, target, text);
    }
    bool JoinCalls(uint64_t first, uint64_t second) override {
        return control_.JoinCalls(first, second);
    }
    bool UnjoinCalls(uint64_t first, uint64_t second) override {
        return control_.UnjoinCalls(first, second);
    }
    bool PlayMessage(uint64_t callId, const std::string& file, int16_t value) override {
        return control_.PlayMessage(callId, file, value);
    }
    bool HoldCall(uint64_t callId, bool hold) override {
        // The call control takes hold as an integer, 1 to hold and 0 to release.
        return control_.HoldCall(callId, hold ? 1 : 0);
    }
    bool RedirectCall(uint64_t callId, const std::string& target, const std::string& callerId,
                      const std::string& displayName) override {
        return control_.RedirectCall(callId, target, callerId, displayName);
    }
    bool GetActiveCalls(const std::string& extension) override {
        return control_.GetActiveCalls(extension);
    }
    bool GetCallGUID(uint64_t callId, std::string& guid, bool& timedOut) override {
        TransferError error = TransferError::NoError;
        const bool got = control_.GetCallGUID(callId, guid, error);
        // Only a timeout sets timedOut. Any other failure returns false with timedOut false, and a
        // success leaves it false as well.
        timedOut = error == TransferError::TimedOut;
        return got;
    }

private:
    CCallControl& control_;
};

// Sends the event requests through the manager's call control (none before it is made).
class CallControlEventRequests final : public EventRequests {
public:
    // Binds to the unique_ptr itself rather than its contents, so a control created later is
    // picked up without making a new sender.
    explicit CallControlEventRequests(const std::unique_ptr<CCallControl>& control)
        : control_(control) {}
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
        // A message not taken is refused with the console's one reason code.
        return HasControl() && control_->ResponseIM(messageId, flag, flag != 0 ? 0 : 4);
    }
    // Returns the control's current link number, or 0 while there is no control.
    uint32_t CurrentLink() const override { return HasControl() ? control_->LinkNumber() : 0; }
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
    // Reads the unique_ptr at every call, so the check always reflects the current control.
    bool HasControl() const { return control_ != nullptr; }
    const std::unique_ptr<CCallControl>& control_;
};
