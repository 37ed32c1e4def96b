/*
 * Registers the six speed-dial, presence-status and system classes with the method registry, each
 * under its class's kIndex row.
 */
#include "messages/MethodFactory.h"
#include "messages/session/ConfigurationUpdateMethod.h"
#include "messages/session/GetGlobalSpeedDialInfoMethod.h"
#include "messages/session/GetPrsListInfoMethod.h"
#include "messages/session/GetSystemInfoMethod.h"
#include "messages/session/TransferGlobalSpeedDialMethod.h"
#include "messages/session/TransferPrsListMethod.h"

// The speed-dial file, presence-status file and system messages.
void RegisterSystemMethods(MethodRegistry& registry) {
    // A class left out here has no creator, so a received call with its name is answered as
    // unsupported.
    registry.Add<GetSystemInfoMethod>();
    registry.Add<ConfigurationUpdateMethod>();
    registry.Add<GetGlobalSpeedDialInfoMethod>();
    registry.Add<TransferGlobalSpeedDialMethod>();
    registry.Add<GetPrsListInfoMethod>();
    registry.Add<TransferPrsListMethod>();
}
