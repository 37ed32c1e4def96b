/*
 * Registers the mail-arrived and call-record notification classes with the method registry, under
 * their kIndex rows.
 */
#include "messages/MethodFactory.h"
#include "messages/files/CDRArrivedMethod.h"
#include "messages/files/MailArrivedMethod.h"

// The mail and call-record notifications.
void RegisterMailMethods(MethodRegistry& registry) {
    registry.Add<MailArrivedMethod>();
    registry.Add<CDRArrivedMethod>();
}
