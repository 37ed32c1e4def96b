/*
 * Registers the call-leg request classes (create, close, transfer, join, unjoin, state change,
 * call GUID lookup and redirect) with the given registry, one Add per class, in ascending order of
 * the ids listed below.
 */
#include "protocol/CallStateChangedMethod.h"
#include "protocol/CloseCallMethod.h"
#include "protocol/CreateCallMethod.h"
#include "protocol/GetCallGUIDMethod.h"
#include "protocol/JoinCallsMethod.h"
#include "protocol/MethodFactory.h"
#include "protocol/RedirectCallMethod.h"
#include "protocol/TransferCallMethod.h"
#include "protocol/UnjoinCallsMethod.h"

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
    registry.Add<CreateCallMethod>();
    registry.Add<CloseCallMethod>();
    registry.Add<TransferCallMethod>();
    registry.Add<JoinCallsMethod>();
    registry.Add<UnjoinCallsMethod>();
    registry.Add<CallStateChangedMethod>();
    // The answer class listed for this request is not added here; ParseResponse builds answers
    // through the request's newResponse.
    registry.Add<GetCallGUIDMethod>();
    registry.Add<RedirectCallMethod>();
}
