/*
 * Registers six instant-message and online-status message classes with the registry, in ascending
 * order of the ids listed above; the custom-status update, id 72, stands apart from the block 51
 * to 55.
 */
#include "protocol/IMArrivedMethod.h"
#include "protocol/IncomingIMHandlingMethod.h"
#include "protocol/MethodFactory.h"
#include "protocol/ResponseIMMethod.h"
#include "protocol/SendIMMethod.h"
#include "protocol/UpdateCustomOnlineStatusMethod.h"
#include "protocol/UpdateOnlineStatusMethod.h"

// The instant-message and online-status messages:
//   51 UpdateOnlineStatusMethod
//   52 IncomingIMHandlingMethod
//   53 IMArrivedMethod
//   54 SendIMMethod
//   55 ResponseIMMethod
//   72 UpdateCustomOnlineStatusMethod
void RegisterInstantMessageMethods(MethodRegistry& registry) {
    registry.Add<UpdateOnlineStatusMethod>();
    registry.Add<IncomingIMHandlingMethod>();
    registry.Add<IMArrivedMethod>();
    registry.Add<SendIMMethod>();
    registry.Add<ResponseIMMethod>();
    registry.Add<UpdateCustomOnlineStatusMethod>();
}
