#pragma once

#include <cstdint>
#include <string>

#include "protocol/ActionResponseMethod.h"
#include "protocol/MethodTable.h"

// The answer to "calloriginated": struct first, id second. The struct carries "CallID", "action"
// ("accept" or "decline"; a new answer declines) and "subscrid" (a number in decimal text).
class CallOriginatedResponseMethod : public ActionResponseMethod {
public:
    CallOriginatedResponseMethod() : ActionResponseMethod(MethodIndex::CallOriginated, Decline) {}

    // accept: OnOriginationAccepted(id, subscrid); decline: OnCallDeclined(id).
    void execute(IRpcCallback& callback) override;

    // The "subscrid" number; 0 when the text is empty or holds no digits.
    uint64_t GetSubscriptionId() const;

protected:
    CallOriginatedResponseMethod(int methodIndex, int action)
        : ActionResponseMethod(methodIndex, action) {}

    bool AcceptsRedirect() const override { return false; }
    void TakeMembers(const XmlRpcValueStruct& answer) override;

    std::string subscriptionId_;
};
