/*
 * Registers the two call-originated notice classes, plain and extended, with the registry.
 */
#include "protocol/CallOriginatedExMethod.h"
#include "protocol/CallOriginatedMethod.h"
#include "protocol/MethodFactory.h"

// The call-origination messages.
void RegisterOriginationMethods(MethodRegistry& registry) {
    registry.Add<CallOriginatedMethod>();
    registry.Add<CallOriginatedExMethod>();
}
