/*
 * Passes a received recording-suspended notice to the callback, with its id.
 */
#include "messages/establishment/RecordingSuspendedMethod.h"

#include "protocol/IRpcCallback.h"

void RecordingSuspendedMethod::execute(IRpcCallback& callback) {
    callback.OnRecordingSuspended(GetId());
}
