/*
 * Registers the mail-arrival and call-record notices with the registry.
 */
#include "protocol/CDRArrivedMethod.h"
#include "protocol/MailArrivedMethod.h"
#include "protocol/MethodFactory.h"

// The mail and call-record notifications.
void RegisterMailMethods(MethodRegistry& registry) {
    registry.Add<MailArrivedMethod>();
    registry.Add<CDRArrivedMethod>();
}
