/*
 * Reads the subscription id out of the answer and turns the action into an acceptance or decline
 * callback; a redirect action reaches neither branch here.
 */
#include "messages/calls/CallOriginatedResponseMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/XmlRpcMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

void CallOriginatedResponseMethod::TakeMembers(const XmlRpcValueStruct& answer) {
    // Without a string member the earlier value, empty for a new answer, stays.
    if (answer.FindAs<XmlRpcValueString>("subscrid") != nullptr) {
        subscriptionId_ = TextOf(answer, "subscrid");
    }
}

uint64_t CallOriginatedResponseMethod::GetSubscriptionId() const {
    return IdFromString(subscriptionId_);
}

void CallOriginatedResponseMethod::execute(IRpcCallback& callback) {
    if (action_ == Accept) {
        callback.OnOriginationAccepted(GetId(), GetSubscriptionId());
    } else if (action_ == Decline) {
        callback.OnCallDeclined(GetId());
    }
}
