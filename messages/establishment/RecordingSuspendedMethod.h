#pragma once

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "recordingsuspended": a recording was paused. Carries only its id (filled with SetId).
class RecordingSuspendedMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::RecordingSuspended;

    RecordingSuspendedMethod() : IdOnlyRequestMethod(kIndex) {}

    // OnRecordingSuspended(id), always.
    void execute(IRpcCallback& callback) override;
};
