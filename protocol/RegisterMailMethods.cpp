#include "protocol/MethodFactory.h"

// The mail and call-record notifications:
//   20 MailArrivedMethod
//   21 CDRArrivedMethod
void RegisterMailMethods(MethodRegistry& registry) {
    (void)registry;
}
