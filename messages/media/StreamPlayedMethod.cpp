/*
 * Reports a stream's end with an optional boolean result. toXml needs only the id, so result_ may
 * be passed to WriteDocument as null.
 */
#include "messages/media/StreamPlayedMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool StreamPlayedMethod::toXml(std::string& out) const {
    if (!id_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), result_.get()});
}

bool StreamPlayedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Optional(result_) && params.End();
}

void StreamPlayedMethod::execute(IRpcCallback& callback) {
    // Without a result nothing is reported, even when the id arrived.
    if (result_) {
        callback.OnStreamPlayed(GetId(), result_->Get());
    }
}
