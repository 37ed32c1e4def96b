#include "protocol/AuthenticateMethod.h"
#include "protocol/GetExtensionMethod.h"
#include "protocol/MethodFactory.h"
#include "protocol/SAuthenticateMethod.h"

// The sign-in and extension messages:
//   16 AuthenticateMethod, answer AuthenticateResponseMethod
//   17 SAuthenticateMethod, answer AuthenticateResponseMethod
//   24 GetExtensionMethod, answer GetExtensionResponseMethod
void RegisterSignInMethods(MethodRegistry& registry) {
    registry.Add<AuthenticateMethod>();
    registry.Add<SAuthenticateMethod>();
    registry.Add<GetExtensionMethod>();
}
