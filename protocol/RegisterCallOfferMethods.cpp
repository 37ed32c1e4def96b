/*
 * Registers the two call-offer message classes, incoming-call handling and call arrival, with the
 * registry.
 */
#include "protocol/CallArrivedMethod.h"
#include "protocol/IncomingCallHandlingMethod.h"
#include "protocol/MethodFactory.h"

// The call offer messages.
void RegisterCallOfferMethods(MethodRegistry& registry) {
    registry.Add<IncomingCallHandlingMethod>();
    registry.Add<CallArrivedMethod>();
}
