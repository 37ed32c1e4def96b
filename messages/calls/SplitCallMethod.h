#pragma once

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "splitcall": splits the call of the id into its two legs; the exchange reports them with
// "callissplit".
class SplitCallMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::SplitCall;

    SplitCallMethod() : IdOnlyRequestMethod(kIndex) {}

    // OnSplitCall(id, 0, empty party, 0, empty party) when the id is present.
    void execute(IRpcCallback& callback) override;
};
