#pragma once

#include "protocol/IdAndTextRequestMethod.h"
#include "protocol/MethodTable.h"

// "parkcall": parks a call. Parameters: 1 string id = call id; 2 string, the extension where
// the call is to be parked.
class ParkCallMethod : public IdAndTextRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::ParkCall;

    ParkCallMethod() : IdAndTextRequestMethod(kIndex) {}

    // OnParkCall(id, text) when id and text are present.
    void execute(IRpcCallback& callback) override;
};
