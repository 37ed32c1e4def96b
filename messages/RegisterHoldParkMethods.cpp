/*
 * Registers the eight hold, park, split and calls-list classes with the method registry. Each row
 * in the list above comes from the class's kIndex, not from the order of the Add calls.
 */
#include "messages/MethodFactory.h"
#include "messages/calls/CallIsSplitMethod.h"
#include "messages/calls/CallsListArrivedMethod.h"
#include "messages/calls/GetActiveCallsMethod.h"
#include "messages/calls/HoldCallMethod.h"
#include "messages/calls/OnCallHeldMethod.h"
#include "messages/calls/OnCallParkedMethod.h"
#include "messages/calls/ParkCallMethod.h"
#include "messages/calls/SplitCallMethod.h"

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
    // This family takes rows 44 to 47 and 65 to 68. If another family reuses one of them, the
    // class registered later replaces the earlier one.
    registry.Add<GetActiveCallsMethod>();
    registry.Add<CallsListArrivedMethod>();
    registry.Add<SplitCallMethod>();
    registry.Add<CallIsSplitMethod>();
    registry.Add<HoldCallMethod>();
    registry.Add<ParkCallMethod>();
    registry.Add<OnCallHeldMethod>();
    registry.Add<OnCallParkedMethod>();
}
