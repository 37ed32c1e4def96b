/*
 * Passes a received stop-recording request to the callback, with its id.
 */
#include "messages/establishment/StopRecordingMethod.h"

#include "protocol/IRpcCallback.h"

void StopRecordingMethod::execute(IRpcCallback& callback) {
    callback.OnStopRecording(GetId());
}
