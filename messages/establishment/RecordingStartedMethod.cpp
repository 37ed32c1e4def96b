/*
 * Carries the recording-started notice: SetParams fills the id and result, toXml writes them in
 * that order, parseParams reads them back, and execute hands them to the callback.
 */
#include "messages/establishment/RecordingStartedMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool RecordingStartedMethod::SetParams(uint64_t id, bool result) {
    SetId(id);
    // The bool value is made once and then overwritten on later calls.
    if (!result_) {
        result_ = std::make_unique<XmlRpcValueBool>();
    }
    result_->Set(result);
    return true;
}

bool RecordingStartedMethod::toXml(std::string& out) const {
    // Nothing is written until both the id and the result are set.
    if (!id_ || !result_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), result_.get()});
}

bool RecordingStartedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Optional(result_) && params.End();
}

void RecordingStartedMethod::execute(IRpcCallback& callback) {
    if (result_) {
        callback.OnRecordingStarted(GetId(), result_->Get());
    }
}
