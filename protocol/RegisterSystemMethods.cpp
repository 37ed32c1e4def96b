#include "protocol/MethodFactory.h"

// The speed-dial file, presence-status file and system messages:
//   25 GetSystemInfoMethod (id only), answer GetSystemInfoResponseMethod
//   31 ConfigurationUpdateMethod, answer ConfigurationUpdateResponseMethod
//   63 GetGlobalSpeedDialInfoMethod (id only), answer GlobalSpeedDialInfoResponseMethod
//   64 TransferGlobalSpeedDialMethod, answer GlobalSpeedDialResponseMethod
//   69 GetPrsListInfoMethod (id only), answer PrsListInfoResponseMethod
//   70 TransferPrsListMethod, answer TransferPrsListResponseMethod
void RegisterSystemMethods(MethodRegistry& registry) {
    (void)registry;
}
