/*
 * Turns a received "dtmfinjected" into OnDTMFInjected with the request's id; no other value is
 * carried.
 */
#include "messages/media/DTMFInjectedMethod.h"

#include "protocol/IRpcCallback.h"

void DTMFInjectedMethod::execute(IRpcCallback& callback) {
    callback.OnDTMFInjected(GetId());
}
