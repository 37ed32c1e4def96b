/*
 * A request for presence list info. Its answer is read as a PrsListInfoResponseMethod, or as a
 * fault when one arrives, and execute reports it only when an id was read.
 */
#include "protocol/GetPrsListInfoMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/PrsListInfoResponseMethod.h"

std::unique_ptr<XmlRpcResponseMethod> GetPrsListInfoMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<PrsListInfoResponseMethod>();
}

void GetPrsListInfoMethod::execute(IRpcCallback& callback) {
    if (id_) {
        callback.OnGetPrsListInfo(GetId());
    }
}
