#pragma once

#include <memory>

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "getcallguid": asks for the exchange's global identifier of the call leg of the id; answered by
// GetCallGUIDResponseMethod, which the waiting requester reads.
class GetCallGUIDMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::GetCallGUID;

    GetCallGUIDMethod() : IdOnlyRequestMethod(kIndex) {}

    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // Reports nothing.
    void execute(IRpcCallback& callback) override;
};
