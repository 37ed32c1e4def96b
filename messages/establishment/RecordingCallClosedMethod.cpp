/*
 * Reports a closed recording with its id, without checking that an id was read.
 */
#include "messages/establishment/RecordingCallClosedMethod.h"

#include "protocol/IRpcCallback.h"

void RecordingCallClosedMethod::execute(IRpcCallback& callback) {
    callback.OnRecordingCallClosed(GetId());
}
