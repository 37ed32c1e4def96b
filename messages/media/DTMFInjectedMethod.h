#pragma once

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "dtmfinjected": the digits asked for by "injectdtmf" have been sent on the call leg of the id.
class DTMFInjectedMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::DTMFInjected;

    DTMFInjectedMethod() : IdOnlyRequestMethod(kIndex) {}

    // OnDTMFInjected(id).
    void execute(IRpcCallback& callback) override;
};
