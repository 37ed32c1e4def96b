#pragma once

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "messageplayed": the sound asked for by "playmessage" has been played on the call leg of the id.
class MessagePlayedMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::MessagePlayed;

    MessagePlayedMethod() : IdOnlyRequestMethod(kIndex) {}

    // OnMessagePlayed(id).
    void execute(IRpcCallback& callback) override;
};
