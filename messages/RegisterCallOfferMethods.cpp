/*
 * Registers the two call-offer classes with the method registry, each under its kIndex row.
 */
#include "messages/MethodFactory.h"
#include "messages/calls/CallArrivedMethod.h"
#include "messages/calls/IncomingCallHandlingMethod.h"

// The call offer messages.
void RegisterCallOfferMethods(MethodRegistry& registry) {
    registry.Add<IncomingCallHandlingMethod>();
    registry.Add<CallArrivedMethod>();
}
