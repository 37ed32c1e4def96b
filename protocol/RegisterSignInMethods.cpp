#include "protocol/MethodFactory.h"

// The sign-in and extension messages:
//   16 AuthenticateMethod, answer AuthenticateResponseMethod
//   17 SAuthenticateMethod, answer AuthenticateResponseMethod
//   24 GetExtensionMethod, answer GetExtensionResponseMethod
void RegisterSignInMethods(MethodRegistry& registry) {
    (void)registry;
}
