/*
 * Registers the seven subscription and watch-notification classes with the method registry. Each
 * row in the list above comes from the class's kIndex, not from the order of the Add calls.
 */
#include "messages/MethodFactory.h"
#include "messages/subscription/DialogArrivedMethod.h"
#include "messages/subscription/ExtListArrivedMethod.h"
#include "messages/subscription/MWIListArrivedMethod.h"
#include "messages/subscription/PresenceArrivedMethod.h"
#include "messages/subscription/PresenceListArrivedMethod.h"
#include "messages/subscription/SubscribeMethod.h"
#include "messages/subscription/UnsubscribeMethod.h"

// The subscriptions and watch notifications:
//   18 SubscribeMethod, answer SubscribeResponseMethod
//   19 UnsubscribeMethod
//   22 DialogArrivedMethod
//   23 PresenceArrivedMethod
//   30 ExtListArrivedMethod
//   50 PresenceListArrivedMethod
//   58 MWIListArrivedMethod
void RegisterSubscriptionMethods(MethodRegistry& registry) {
    // This runs once, when the registry is first used. A class whose row lies outside the table,
    // or has an empty name, stops the program. A class left out here makes its received calls
    // unsupported.
    registry.Add<SubscribeMethod>();
    registry.Add<UnsubscribeMethod>();
    registry.Add<DialogArrivedMethod>();
    registry.Add<PresenceArrivedMethod>();
    registry.Add<ExtListArrivedMethod>();
    registry.Add<PresenceListArrivedMethod>();
    registry.Add<MWIListArrivedMethod>();
}
