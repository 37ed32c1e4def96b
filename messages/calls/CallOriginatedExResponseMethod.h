#pragma once

#include "messages/calls/CallOriginatedResponseMethod.h"
#include "protocol/MethodTable.h"

// The answer to "calloriginatedex": as the answer to "calloriginated", and "action" may also be
// "redirect" with the targets in the "target" array. A new answer declines, like its sibling.
class CallOriginatedExResponseMethod : public CallOriginatedResponseMethod {
public:
    CallOriginatedExResponseMethod()
        : CallOriginatedResponseMethod(MethodIndex::CallOriginatedEx, Decline) {}

    // accept and decline as the sibling; redirect: OnOriginationRedirected(id, subscrid, targets)
    // with the targets that parse, or OnOriginationAccepted(id, subscrid) when none does.
    void execute(IRpcCallback& callback) override;

protected:
    bool AcceptsRedirect() const override { return true; }
};
