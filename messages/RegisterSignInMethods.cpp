#include "messages/MethodFactory.h"
#include "messages/session/AuthenticateMethod.h"
#include "messages/session/GetExtensionMethod.h"
#include "messages/session/SAuthenticateMethod.h"

// The sign-in and extension messages:
//   16 AuthenticateMethod, answer AuthenticateResponseMethod
//   17 SAuthenticateMethod, answer AuthenticateResponseMethod
//   24 GetExtensionMethod, answer GetExtensionResponseMethod
void RegisterSignInMethods(MethodRegistry& registry) {
    registry.Add<AuthenticateMethod>();
    registry.Add<SAuthenticateMethod>();
    registry.Add<GetExtensionMethod>();
}
