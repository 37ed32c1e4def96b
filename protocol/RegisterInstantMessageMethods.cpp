#include "protocol/MethodFactory.h"

// The instant-message and online-status messages:
//   51 UpdateOnlineStatusMethod
//   52 IncomingIMHandlingMethod
//   53 IMArrivedMethod
//   54 SendIMMethod
//   55 ResponseIMMethod
//   72 UpdateCustomOnlineStatusMethod
void RegisterInstantMessageMethods(MethodRegistry& registry) {
    (void)registry;
}
