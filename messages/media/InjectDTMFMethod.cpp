/*
 * Carries a digit string to send on a call id. toXml refuses to write without both values,
 * parseParams reads the id then the digits, and execute passes them to OnInjectDTMF.
 */
#include "messages/media/InjectDTMFMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool InjectDTMFMethod::toXml(std::string& out) const {
    if (!id_ || !digits_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), digits_.get()});
}

bool InjectDTMFMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(digits_) && params.End();
}

void InjectDTMFMethod::execute(IRpcCallback& callback) {
    if (digits_) {
        callback.OnInjectDTMF(GetId(), digits_->Get());
    }
}
