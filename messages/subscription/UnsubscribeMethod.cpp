/*
 * Builds and dispatches the id-only unsubscribe request; execute reports the stored id with
 * number_.
 */
#include "messages/subscription/UnsubscribeMethod.h"

#include "protocol/IRpcCallback.h"

bool UnsubscribeMethod::setParams(uint64_t id) {
    SetId(id);
    number_ = 0;
    return true;
}

void UnsubscribeMethod::execute(IRpcCallback& callback) {
    if (HasId()) {
        callback.OnUnsubscribe(GetId(), number_);
    }
}
