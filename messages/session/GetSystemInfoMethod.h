#pragma once

#include <memory>

#include "protocol/IdOnlyRequestMethod.h"
#include "protocol/MethodTable.h"

// "getsysteminfo": the exchange asks about the client. The console answers nothing (the answer
// needs its two texts). Carries only its id (filled with SetId); answered by
// GetSystemInfoResponseMethod.
class GetSystemInfoMethod : public IdOnlyRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::GetSystemInfo;

    GetSystemInfoMethod() : IdOnlyRequestMethod(kIndex) {}

    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnGetSystemInfo(id), always (id 0 when there is none).
    void execute(IRpcCallback& callback) override;
};
