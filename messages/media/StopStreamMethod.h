#pragma once

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "stopstream": stops the media stream of the call leg of the id.
class StopStreamMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::StopStream;

    StopStreamMethod() : IdOnlyRequestMethod(kIndex) {}

    // OnStopStream(id).
    void execute(IRpcCallback& callback) override;
};
