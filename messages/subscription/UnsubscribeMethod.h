#pragma once

#include <cstdint>

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "unsubscribe": ends the subscription of the id; it carries nothing else.
class UnsubscribeMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::Unsubscribe;

    UnsubscribeMethod() : IdOnlyRequestMethod(kIndex) {}

    bool setParams(uint64_t id);

    // OnUnsubscribe(id, 0) when the id is present.
    void execute(IRpcCallback& callback) override;

private:
    // Never written; reported as the second value.
    int number_ = 0;
};
