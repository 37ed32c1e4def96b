#pragma once

#include <memory>

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "getglobalsd": the size of the exchange's speed-dial file. Carries only its id (filled with
// SetId); answered by GlobalSpeedDialInfoResponseMethod.
class GetGlobalSpeedDialInfoMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::GetGlobalSpeedDialInfo;

    GetGlobalSpeedDialInfoMethod() : IdOnlyRequestMethod(kIndex) {}

    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnGetGlobalSpeedDialInfo(id) when the id is present.
    void execute(IRpcCallback& callback) override;
};
