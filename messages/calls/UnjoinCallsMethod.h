#pragma once

#include "messages/calls/JoinCallsMethod.h"
#include "protocol/MethodTable.h"

// "unjoincalls": parts two joined call legs again; parameters and setter as "joincalls".
class UnjoinCallsMethod : public JoinCallsMethod {
public:
    static constexpr int kIndex = MethodIndex::UnjoinCalls;

    UnjoinCallsMethod() : JoinCallsMethod(kIndex) {}

    // OnUnjoinCalls(id, second call id) when the second id is present.
    void execute(IRpcCallback& callback) override;
};
