/*
 * Builds, writes, reads and dispatches the reply to subscribe. It keeps the id, the subscribed
 * flag and the code in that one order for both writing and reading.
 */
#include "messages/subscription/SubscribeResponseMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool SubscribeResponseMethod::SetParams(uint64_t id, bool subscribed, int code) {
    SetId(id);
    SetSlot(subscribed_, subscribed);
    SetSlot(code_, code);
    return true;
}

bool SubscribeResponseMethod::toXml(std::string& out) const {
    // Writing needs all three values, so a reply that was set only in part writes nothing and
    // returns false.
    if (!id_ || !subscribed_ || !code_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), subscribed_.get(), code_.get()});
}

bool SubscribeResponseMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(subscribed_) && params.Required(code_);
}

void SubscribeResponseMethod::execute(IRpcCallback& callback) {
    if (id_ && subscribed_ && code_) {
        callback.OnSubscribeResponse(GetId(), subscribed_->Get(), code_->Get());
    }
}
