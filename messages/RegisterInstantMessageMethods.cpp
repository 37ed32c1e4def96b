/*
 * Registers the six instant-message and online-status classes with the method registry, each under
 * its class's kIndex row.
 */
#include "messages/MethodFactory.h"
#include "messages/im/IMArrivedMethod.h"
#include "messages/im/IncomingIMHandlingMethod.h"
#include "messages/im/ResponseIMMethod.h"
#include "messages/im/SendIMMethod.h"
#include "messages/im/UpdateCustomOnlineStatusMethod.h"
#include "messages/im/UpdateOnlineStatusMethod.h"

// The instant-message and online-status messages:
//   51 UpdateOnlineStatusMethod
//   52 IncomingIMHandlingMethod
//   53 IMArrivedMethod
//   54 SendIMMethod
//   55 ResponseIMMethod
//   72 UpdateCustomOnlineStatusMethod
void RegisterInstantMessageMethods(MethodRegistry& registry) {
    // For a received call naming one of rows 51 to 55 or 72, the matching class is created with no
    // parameters, and then it reads its own.
    registry.Add<UpdateOnlineStatusMethod>();
    registry.Add<IncomingIMHandlingMethod>();
    registry.Add<IMArrivedMethod>();
    registry.Add<SendIMMethod>();
    registry.Add<ResponseIMMethod>();
    registry.Add<UpdateCustomOnlineStatusMethod>();
}
