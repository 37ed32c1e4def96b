/*
 * Carries the outcome of a park request: the call id, the extension where the call was parked, and
 * a result. The int result becomes a boolean. Writing and reading keep that order, and execute
 * reports all three.
 */
#include "messages/calls/OnCallParkedMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool OnCallParkedMethod::SetParams(uint64_t callId, const std::string& extension, int result) {
    SetId(callId);
    SetSlot(extension_, extension);
    // Any nonzero result counts as success; only 0 gives false.
    SetSlot(result_, result != 0);
    return true;
}

bool OnCallParkedMethod::toXml(std::string& out) const {
    if (!id_ || !extension_ || !result_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), extension_.get(), result_.get()});
}

bool OnCallParkedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(extension_) && params.Required(result_) &&
           params.End();
}

void OnCallParkedMethod::execute(IRpcCallback& callback) {
    // The callback runs only after all three values were set or read.
    if (id_ && extension_ && result_) {
        callback.OnCallParked(GetId(), extension_->Get(), result_->Get());
    }
}
