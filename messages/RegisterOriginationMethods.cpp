/*
 * Registers the two call-origination classes with the method registry, under their kIndex rows.
 */
#include "messages/MethodFactory.h"
#include "messages/calls/CallOriginatedExMethod.h"
#include "messages/calls/CallOriginatedMethod.h"

// The call-origination messages.
void RegisterOriginationMethods(MethodRegistry& registry) {
    registry.Add<CallOriginatedMethod>();
    registry.Add<CallOriginatedExMethod>();
}
