/*
 * Carries the digest sign-in: user, time text and digest. setParams fills all three, toXml writes
 * them only together, parseParams reads them in that order, and newResponse uses
 * AuthenticateMethod::NewSignInResponse.
 */
#include "messages/session/SAuthenticateMethod.h"

#include "messages/session/AuthenticateMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool SAuthenticateMethod::setParams(const std::string& user, const std::string& time,
                                    const std::string& digest) {
    SetSlot(user_, user);
    SetSlot(time_, time);
    SetSlot(digest_, digest);
    return true;
}

bool SAuthenticateMethod::toXml(std::string& out) const {
    if (!user_ || !time_ || !digest_) {
        return false;
    }
    return WriteDocument(out, {user_.get(), time_.get(), digest_.get()});
}

bool SAuthenticateMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(user_) && params.Required(time_) && params.Required(digest_) &&
           params.End();
}

std::unique_ptr<XmlRpcResponseMethod> SAuthenticateMethod::newResponse(bool fault) const {
    // A success is an AuthenticateResponseMethod under the "authenticate" row, while a fault
    // carries this request's own index.
    return AuthenticateMethod::NewSignInResponse(*this, fault);
}

void SAuthenticateMethod::execute(IRpcCallback& callback) {
    // Unlike "authenticate", which reports empty strings, an incomplete request here is not
    // reported at all.
    if (user_ && time_ && digest_) {
        callback.OnSAuthenticate(user_->Get(), time_->Get(), digest_->Get());
    }
}
