/*
 * Asks about the client. newResponse pairs it with GetSystemInfoResponseMethod or a fault, and
 * execute reports the id without checking that it is present.
 */
#include "messages/session/GetSystemInfoMethod.h"

#include "messages/session/GetSystemInfoResponseMethod.h"
#include "protocol/IRpcCallback.h"

std::unique_ptr<XmlRpcResponseMethod> GetSystemInfoMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<GetSystemInfoResponseMethod>();
}

void GetSystemInfoMethod::execute(IRpcCallback& callback) {
    callback.OnGetSystemInfo(GetId());
}
