#include "protocol/MethodFactory.h"

// The call offer messages:
//   12 IncomingCallHandlingMethod
//   14 CallArrivedMethod, answer CallArrivedResponseMethod
void RegisterCallOfferMethods(MethodRegistry& registry) {
    (void)registry;
}
