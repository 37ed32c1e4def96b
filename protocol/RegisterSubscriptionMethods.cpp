/*
 * Registers seven subscription message classes with the registry: subscribe and unsubscribe, then
 * the dialog, presence, extension-list, presence-list and MWI-list notices, in ascending order of
 * their listed ids. The subscribe answer class is not added here.
 */
#include "protocol/DialogArrivedMethod.h"
#include "protocol/ExtListArrivedMethod.h"
#include "protocol/MWIListArrivedMethod.h"
#include "protocol/MethodFactory.h"
#include "protocol/PresenceArrivedMethod.h"
#include "protocol/PresenceListArrivedMethod.h"
#include "protocol/SubscribeMethod.h"
#include "protocol/UnsubscribeMethod.h"

// The subscriptions and watch notifications:
//   18 SubscribeMethod, answer SubscribeResponseMethod
//   19 UnsubscribeMethod
//   22 DialogArrivedMethod
//   23 PresenceArrivedMethod
//   30 ExtListArrivedMethod
//   50 PresenceListArrivedMethod
//   58 MWIListArrivedMethod
void RegisterSubscriptionMethods(MethodRegistry& registry) {
    registry.Add<SubscribeMethod>();
    registry.Add<UnsubscribeMethod>();
    registry.Add<DialogArrivedMethod>();
    registry.Add<PresenceArrivedMethod>();
    registry.Add<ExtListArrivedMethod>();
    registry.Add<PresenceListArrivedMethod>();
    registry.Add<MWIListArrivedMethod>();
}
