#include "protocol/CloseCallMethod.h"
#include "protocol/MethodFactory.h"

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
    registry.Add<CloseCallMethod>();
}
