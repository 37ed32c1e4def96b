/*
 * Builds, writes, reads and dispatches "incomingimhandling". Its two parameters, the extension and
 * then a boolean, carry no id, so no id is set or written.
 */
#include "messages/im/IncomingIMHandlingMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool IncomingIMHandlingMethod::SetParams(const std::string& extension, int flag) {
    SetSlot(extension_, extension);
    // Any flag other than 1, such as 2 or -1, is sent as false.
    SetSlot(on_, flag == 1);
    return true;
}

bool IncomingIMHandlingMethod::toXml(std::string& out) const {
    if (!extension_ || !on_) {
        return false;
    }
    return WriteDocument(out, {extension_.get(), on_.get()});
}

bool IncomingIMHandlingMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(extension_) && params.Required(on_) && params.End();
}

void IncomingIMHandlingMethod::execute(IRpcCallback& callback) {
    if (extension_ && on_) {
        callback.OnIncomingIMHandling(extension_->Get(), on_->Get());
    }
}
