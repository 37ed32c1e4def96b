/*
 * Carries an on/off switch for digit detection on a call id. toXml needs both values, parseParams
 * reads the id then the boolean, and execute forwards them.
 */
#include "messages/media/EnableDtmfDetectionMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool EnableDtmfDetectionMethod::toXml(std::string& out) const {
    if (!id_ || !detection_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), detection_.get()});
}

bool EnableDtmfDetectionMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // The && chain stops at the first failed step, so a missing boolean leaves detection_ null and
    // execute silent.
    return params.Required(id_) && params.Required(detection_) && params.End();
}

void EnableDtmfDetectionMethod::execute(IRpcCallback& callback) {
    if (detection_) {
        callback.OnEnableDtmfDetection(GetId(), detection_->Get());
    }
}
