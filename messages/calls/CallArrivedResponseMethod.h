#pragma once

#include <string>

#include "protocol/ActionResponseMethod.h"
#include "protocol/MethodTable.h"

// The answer to "process": struct first, id second. Besides "CallID" and "action" its struct
// carries "remotecontrol" (boolean, with accept), "reason" (array, with decline: the first
// element is the reason), "target" (array of address texts, with redirect), "callerid" and
// "displayname" (strings). An action text it does not know leaves the answer an accept.
class CallArrivedResponseMethod : public ActionResponseMethod {
public:
    CallArrivedResponseMethod() : ActionResponseMethod(MethodIndex::CallArrived, Accept) {}

    // accept: OnCallOfferAccepted(id, caller id, display name, remote control); decline:
    // OnCallDeclined(id); redirect: OnCallOfferRedirected(id, targets, caller id, display name)
    // with the targets that parse, or the accept call when none does.
    void execute(IRpcCallback& callback) override;

    bool GetRemoteControl() const { return remoteControl_; }
    const std::string& GetCallerId() const { return callerId_; }
    const std::string& GetDisplayName() const { return displayName_; }
    const std::string& GetReason() const { return reason_; }

protected:
    bool AcceptsRedirect() const override { return true; }
    void TakeActionMembers(const XmlRpcValueStruct& answer) override;
    void TakeMembers(const XmlRpcValueStruct& answer) override;

private:
    bool remoteControl_ = false;
    std::string callerId_;
    std::string displayName_;
    std::string reason_;
};
