#pragma once

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "recordingresumed": a paused recording goes on. Carries only its id (filled with SetId).
class RecordingResumedMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::RecordingResumed;

    RecordingResumedMethod() : IdOnlyRequestMethod(kIndex) {}

    // OnRecordingResumed(id), always.
    void execute(IRpcCallback& callback) override;
};
