#pragma once

#include <memory>

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "getprslist": the size of the exchange's presence-status file. Carries only its id (filled with
// SetId); answered by PrsListInfoResponseMethod.
class GetPrsListInfoMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::GetPrsListInfo;

    GetPrsListInfoMethod() : IdOnlyRequestMethod(kIndex) {}

    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnGetPrsListInfo(id) when the id is present.
    void execute(IRpcCallback& callback) override;
};
