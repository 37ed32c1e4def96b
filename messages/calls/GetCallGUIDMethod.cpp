/*
 * Supplies the reply object for a call-GUID request, a fault reply when asked for one; running the
 * request itself reports nothing.
 */
#include "messages/calls/GetCallGUIDMethod.h"

#include "messages/calls/GetCallGUIDResponseMethod.h"

std::unique_ptr<XmlRpcResponseMethod> GetCallGUIDMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<GetCallGUIDResponseMethod>();
}

void GetCallGUIDMethod::execute(IRpcCallback& /*callback*/) {}
