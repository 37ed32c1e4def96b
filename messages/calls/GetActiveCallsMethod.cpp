/*
 * Hands a received active-calls request, its id and extension text, to the callback.
 */
#include "messages/calls/GetActiveCallsMethod.h"

#include "protocol/IRpcCallback.h"

void GetActiveCallsMethod::execute(IRpcCallback& callback) {
    if (HasId() && Text() != nullptr) {
        callback.OnGetActiveCalls(GetId(), Text()->Get());
    }
}
