#include "protocol/MethodFactory.h"

// The subscriptions and watch notifications:
//   18 SubscribeMethod, answer SubscribeResponseMethod
//   19 UnsubscribeMethod
//   22 DialogArrivedMethod
//   23 PresenceArrivedMethod
//   30 ExtListArrivedMethod
//   50 PresenceListArrivedMethod
//   58 MWIListArrivedMethod
void RegisterSubscriptionMethods(MethodRegistry& registry) {
    (void)registry;
}
