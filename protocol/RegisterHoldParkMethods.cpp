/*
 * Registers eight message classes with the registry: the active-calls request and its list notice,
 * call splitting and its notice, and the hold and park requests with their notices. The Add lines
 * follow the listed ids in ascending order, across the gap between 47 and 65.
 */
#include "protocol/CallIsSplitMethod.h"
#include "protocol/CallsListArrivedMethod.h"
#include "protocol/GetActiveCallsMethod.h"
#include "protocol/HoldCallMethod.h"
#include "protocol/MethodFactory.h"
#include "protocol/OnCallHeldMethod.h"
#include "protocol/OnCallParkedMethod.h"
#include "protocol/ParkCallMethod.h"
#include "protocol/SplitCallMethod.h"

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
    registry.Add<GetActiveCallsMethod>();
    registry.Add<CallsListArrivedMethod>();
    registry.Add<SplitCallMethod>();
    registry.Add<CallIsSplitMethod>();
    registry.Add<HoldCallMethod>();
    registry.Add<ParkCallMethod>();
    registry.Add<OnCallHeldMethod>();
    registry.Add<OnCallParkedMethod>();
}
