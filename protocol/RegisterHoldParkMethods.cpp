#include "protocol/MethodFactory.h"

// The hold, park, split and calls-list messages:
//   44 GetActiveCallsMethod
//   45 CallsListArrivedMethod
//   46 SplitCallMethod (id only)
//   47 CallIsSplitMethod
//   65 HoldCallMethod
//   66 ParkCallMethod
//   67 OnCallHeldMethod
//   68 OnCallParkedMethod
void RegisterHoldParkMethods(MethodRegistry& registry) {
    (void)registry;
}
