#pragma once

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "recordingcallclosed": a recorded call ended. Carries only its id (filled with SetId).
class RecordingCallClosedMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::RecordingCallClosed;

    RecordingCallClosedMethod() : IdOnlyRequestMethod(kIndex) {}

    // OnRecordingCallClosed(id), always.
    void execute(IRpcCallback& callback) override;
};
