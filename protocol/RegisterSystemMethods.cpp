/*
 * Registers six message classes with the registry: system information and configuration update,
 * then an info request and a transfer for each of the speed-dial and presence-status files.
 */
#include "protocol/ConfigurationUpdateMethod.h"
#include "protocol/GetGlobalSpeedDialInfoMethod.h"
#include "protocol/GetPrsListInfoMethod.h"
#include "protocol/GetSystemInfoMethod.h"
#include "protocol/MethodFactory.h"
#include "protocol/TransferGlobalSpeedDialMethod.h"
#include "protocol/TransferPrsListMethod.h"

// The speed-dial file, presence-status file and system messages.
void RegisterSystemMethods(MethodRegistry& registry) {
    registry.Add<GetSystemInfoMethod>();
    registry.Add<ConfigurationUpdateMethod>();
    registry.Add<GetGlobalSpeedDialInfoMethod>();
    registry.Add<TransferGlobalSpeedDialMethod>();
    registry.Add<GetPrsListInfoMethod>();
    registry.Add<TransferPrsListMethod>();
}
