/*
 * Asks to stop a call leg's stream by calling OnStopStream with the id only.
 */
#include "messages/media/StopStreamMethod.h"

#include "protocol/IRpcCallback.h"

void StopStreamMethod::execute(IRpcCallback& callback) {
    callback.OnStopStream(GetId());
}
