/*
 * Asks for the size of the presence-status file. newResponse pairs it with
 * PrsListInfoResponseMethod or a fault, and execute reports the id only when one was read.
 */
#include "messages/session/GetPrsListInfoMethod.h"

#include "messages/session/PrsListInfoResponseMethod.h"
#include "protocol/IRpcCallback.h"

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
