/*
 * Hands a received park request, its call id and target extension, to the callback.
 */
#include "messages/calls/ParkCallMethod.h"

#include "protocol/IRpcCallback.h"

void ParkCallMethod::execute(IRpcCallback& callback) {
    if (HasId() && Text() != nullptr) {
        callback.OnParkCall(GetId(), Text()->Get());
    }
}
