/*
 * Handles the redirect action itself and hands accept and decline to the base; a redirect with no
 * target that parses is reported as an acceptance.
 */
#include "messages/calls/CallOriginatedExResponseMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/RedirectTargets.h"

void CallOriginatedExResponseMethod::execute(IRpcCallback& callback) {
    if (action_ != Redirect) {
        CallOriginatedResponseMethod::execute(callback);
        return;
    }
    PartyList targets = ParseRedirectTargets(targets_);
    if (targets.empty()) {
        callback.OnOriginationAccepted(GetId(), GetSubscriptionId());
    } else {
        callback.OnOriginationRedirected(GetId(), GetSubscriptionId(), targets);
    }
}
