/*
 * Hands a received unjoin request, both call-leg ids, to the callback.
 */
#include "messages/calls/UnjoinCallsMethod.h"

#include "protocol/IRpcCallback.h"

void UnjoinCallsMethod::execute(IRpcCallback& callback) {
    if (HasSecondCallId()) {
        callback.OnUnjoinCalls(GetId(), SecondCallId());
    }
}
