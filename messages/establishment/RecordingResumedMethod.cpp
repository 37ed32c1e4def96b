/*
 * Passes a received recording-resumed notice to the callback, with its id.
 */
#include "messages/establishment/RecordingResumedMethod.h"

#include "protocol/IRpcCallback.h"

void RecordingResumedMethod::execute(IRpcCallback& callback) {
    callback.OnRecordingResumed(GetId());
}
