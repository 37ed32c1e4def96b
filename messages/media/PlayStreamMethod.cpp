/*
 * Carries a stream text for a call id. toXml needs both values, parseParams reads the id then the
 * stream, and execute calls OnPlayStream only when the stream was set.
 */
#include "messages/media/PlayStreamMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool PlayStreamMethod::toXml(std::string& out) const {
    if (!id_ || !stream_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), stream_.get()});
}

bool PlayStreamMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(stream_) && params.End();
}

void PlayStreamMethod::execute(IRpcCallback& callback) {
    if (stream_) {
        callback.OnPlayStream(GetId(), stream_->Get());
    }
}
