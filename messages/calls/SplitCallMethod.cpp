/*
 * Hands a received split request to the callback, with zero ids and empty parties for the two
 * legs.
 */
#include "messages/calls/SplitCallMethod.h"

#include "protocol/IRpcCallback.h"

void SplitCallMethod::execute(IRpcCallback& callback) {
    if (HasId()) {
        callback.OnSplitCall(GetId(), 0, PartyInfo(), 0, PartyInfo());
    }
}
