/*
 * Writes, reads and reports a call leg's state change; the error code is optional on both sides
 * and reported as 0 when absent.
 */
#include "messages/calls/CallStateChangedMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool CallStateChangedMethod::toXml(std::string& out) const {
    if (!id_ || !state_) {
        return false;
    }
    // A null error code is left out of the document.
    return WriteDocument(out, {id_.get(), state_.get(), errorCode_.get()});
}

bool CallStateChangedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(state_) && params.Optional(errorCode_) &&
           params.End();
}

void CallStateChangedMethod::execute(IRpcCallback& callback) {
    if (state_) {
        callback.OnCallStateChanged(GetId(), state_->Get(), errorCode_ ? errorCode_->Get() : 0);
    }
}
