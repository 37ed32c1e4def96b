#pragma once

#include "protocol/IdAndTextRequestMethod.h"
#include "protocol/MethodTable.h"

// "getcallslist": asks for the calls active on an extension; the list arrives as
// "callslistarrived". Parameters: 1 string id = a new number; 2 string, the extension.
class GetActiveCallsMethod : public IdAndTextRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::GetActiveCalls;

    GetActiveCallsMethod() : IdAndTextRequestMethod(kIndex) {}

    // OnGetActiveCalls(id, text) when id and text are present.
    void execute(IRpcCallback& callback) override;
};
