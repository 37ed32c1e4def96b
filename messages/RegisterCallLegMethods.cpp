/*
 * Registers the eight call-leg request classes with the method registry. Each class's own kIndex
 * gives its row, so the listed rows follow from the classes, not from the order of the Add calls.
 */
#include "messages/MethodFactory.h"
#include "messages/calls/CallStateChangedMethod.h"
#include "messages/calls/CloseCallMethod.h"
#include "messages/calls/CreateCallMethod.h"
#include "messages/calls/GetCallGUIDMethod.h"
#include "messages/calls/JoinCallsMethod.h"
#include "messages/calls/RedirectCallMethod.h"
#include "messages/calls/TransferCallMethod.h"
#include "messages/calls/UnjoinCallsMethod.h"

// The call-leg requests:
//    0 CreateCallMethod
//    1 CloseCallMethod
//    2 TransferCallMethod
//    3 JoinCallsMethod
//    4 UnjoinCallsMethod
//    5 CallStateChangedMethod
//   56 GetCallGUIDMethod (id only), answer GetCallGUIDResponseMethod
//   57 RedirectCallMethod
void RegisterCallLegMethods(MethodRegistry& registry) {
    // This runs once, when the registry is first used. A class whose kIndex lies outside the
    // table, or names a row with an empty name, stops the program here.
    registry.Add<CreateCallMethod>();
    registry.Add<CloseCallMethod>();
    registry.Add<TransferCallMethod>();
    registry.Add<JoinCallsMethod>();
    registry.Add<UnjoinCallsMethod>();
    registry.Add<CallStateChangedMethod>();
    registry.Add<GetCallGUIDMethod>();
    registry.Add<RedirectCallMethod>();
}
