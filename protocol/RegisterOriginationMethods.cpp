#include "protocol/MethodFactory.h"

// The call-origination messages:
//   29 CallOriginatedMethod, answer CallOriginatedResponseMethod
//   43 CallOriginatedExMethod, answer CallOriginatedExResponseMethod
void RegisterOriginationMethods(MethodRegistry& registry) {
    (void)registry;
}
