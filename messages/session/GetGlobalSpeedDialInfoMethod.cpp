/*
 * Asks for the size of the speed-dial file. newResponse pairs it with
 * GlobalSpeedDialInfoResponseMethod or a fault, and execute reports the id.
 */
#include "messages/session/GetGlobalSpeedDialInfoMethod.h"

#include "messages/session/GlobalSpeedDialInfoResponseMethod.h"
#include "protocol/IRpcCallback.h"

std::unique_ptr<XmlRpcResponseMethod> GetGlobalSpeedDialInfoMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<GlobalSpeedDialInfoResponseMethod>();
}

void GetGlobalSpeedDialInfoMethod::execute(IRpcCallback& callback) {
    // Skipped when no id was read.
    if (id_) {
        callback.OnGetGlobalSpeedDialInfo(GetId());
    }
}
