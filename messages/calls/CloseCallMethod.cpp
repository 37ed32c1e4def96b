/*
 * Sends or reports the closing of one call leg; the optional number slot is created only for a
 * positive value and reported as 0 when absent.
 */
#include "messages/calls/CloseCallMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool CloseCallMethod::SetParams(uint64_t callId, int number) {
    SetId(callId);
    // A zero or negative value leaves any earlier number in place.
    if (number > 0) {
        if (!number_) {
            number_ = std::make_unique<XmlRpcValueInt>();
        }
        number_->Set(number);
    }
    return true;
}

bool CloseCallMethod::toXml(std::string& out) const {
    if (!id_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), number_.get()});
}

bool CloseCallMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Optional(number_) && params.End();
}

void CloseCallMethod::execute(IRpcCallback& callback) {
    callback.OnCloseCall(GetId(), number_ ? number_->Get() : 0);
}
