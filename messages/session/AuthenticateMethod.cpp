/*
 * Carries a plain user-name and password sign-in. toXml writes the two only when both are set,
 * parseParams reads them in that order, and execute reports them. NewSignInResponse builds the
 * reply for both this request and "sauthenticate".
 */
#include "messages/session/AuthenticateMethod.h"

#include "messages/session/AuthenticateResponseMethod.h"
#include "protocol/FaultResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool AuthenticateMethod::setParams(const std::string& user, const std::string& password) {
    SetSlot(user_, user);
    SetSlot(password_, password);
    return true;
}

bool AuthenticateMethod::toXml(std::string& out) const {
    if (!user_ || !password_) {
        return false;
    }
    return WriteDocument(out, {user_.get(), password_.get()});
}

bool AuthenticateMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(user_) && params.Required(password_) && params.End();
}

std::unique_ptr<XmlRpcResponseMethod> AuthenticateMethod::NewSignInResponse(
    const XmlRpcRequestMethod& request, bool fault) {
    if (fault) {
        // The fault takes the asking request's index, so a failed "sauthenticate" answers under
        // its own index, while a success always uses the "authenticate" row.
        return std::make_unique<FaultResponseMethod>(request.GetMethodIndex());
    }
    return std::make_unique<AuthenticateResponseMethod>();
}

std::unique_ptr<XmlRpcResponseMethod> AuthenticateMethod::newResponse(bool fault) const {
    return NewSignInResponse(*this, fault);
}

void AuthenticateMethod::execute(IRpcCallback& callback) {
    if (user_ && password_) {
        callback.OnAuthenticate(user_->Get(), password_->Get());
    } else {
        // Missing values become two empty strings, so the callback runs even on an incomplete
        // request.
        callback.OnAuthenticate(std::string(), std::string());
    }
}
