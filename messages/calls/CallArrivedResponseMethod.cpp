/*
 * Turns the answer to an arrived call into one callback. TakeActionMembers reads the members that
 * belong to the chosen action, and TakeMembers reads the caller fields. execute then dispatches on
 * the action, and a redirect whose targets all fail to parse falls through to the accept callback.
 */
#include "messages/calls/CallArrivedResponseMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/RedirectTargets.h"
#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueString.h"

void CallArrivedResponseMethod::TakeActionMembers(const XmlRpcValueStruct& answer) {
    if (action_ == Accept) {
        const auto* remote = answer.FindAs<XmlRpcValueBool>("remotecontrol");
        // A missing or non-boolean member leaves remote control off.
        remoteControl_ = remote != nullptr && remote->Get();
    } else if (action_ == Decline) {
        const auto* reasons = answer.FindAs<XmlRpcValueArray>("reason");
        if (reasons != nullptr && !reasons->Empty()) {
            // Only the first element counts, and only when it is a string; otherwise reason_ keeps
            // its previous value.
            if (const auto* reason = XmlRpcCast<XmlRpcValueString>(reasons->At(0))) {
                reason_ = reason->Get();
            }
        }
    }
}

void CallArrivedResponseMethod::TakeMembers(const XmlRpcValueStruct& answer) {
    callerId_ = TextOf(answer, "callerid");
    displayName_ = TextOf(answer, "displayname");
}

void CallArrivedResponseMethod::execute(IRpcCallback& callback) {
    if (action_ == Decline) {
        callback.OnCallDeclined(GetId());
        return;
    }
    if (action_ == Redirect) {
        PartyList targets = ParseRedirectTargets(targets_);
        if (!targets.empty()) {
            callback.OnCallOfferRedirected(GetId(), targets, callerId_, displayName_);
            return;
        }
    }
    callback.OnCallOfferAccepted(GetId(), callerId_, displayName_, remoteControl_);
}
