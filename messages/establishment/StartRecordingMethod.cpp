/*
 * Carries the start-recording request: SetParams stores the id and text, toXml writes them in that
 * order, parseParams requires both, and execute passes them to the callback.
 */
#include "messages/establishment/StartRecordingMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool StartRecordingMethod::SetParams(uint64_t id, const std::string& text) {
    SetId(id);
    if (!text_) {
        text_ = std::make_unique<XmlRpcValueString>();
    }
    text_->Set(text);
    return true;
}

bool StartRecordingMethod::toXml(std::string& out) const {
    if (!id_ || !text_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), text_.get()});
}

bool StartRecordingMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(text_) && params.End();
}

void StartRecordingMethod::execute(IRpcCallback& callback) {
    // An unset text, as before any SetParams or read, skips the callback.
    if (text_) {
        callback.OnStartRecording(GetId(), text_->Get());
    }
}
