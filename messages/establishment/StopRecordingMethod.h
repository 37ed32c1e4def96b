#pragma once

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "stoprecording": stop recording a call. Carries only its id (filled with SetId).
class StopRecordingMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::StopRecording;

    StopRecordingMethod() : IdOnlyRequestMethod(kIndex) {}

    // OnStopRecording(id), always.
    void execute(IRpcCallback& callback) override;
};
