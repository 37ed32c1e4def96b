/*
 * Asks for one extension by its text, with no call id. setParams fills it, toXml writes it as the
 * only parameter, parseParams reads exactly that one, and newResponse pairs it with
 * GetExtensionResponseMethod or a fault.
 */
#include "messages/session/GetExtensionMethod.h"

#include "messages/session/GetExtensionResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool GetExtensionMethod::setParams(const std::string& extension) {
    SetSlot(extension_, extension);
    return true;
}

bool GetExtensionMethod::toXml(std::string& out) const {
    if (!extension_) {
        return false;
    }
    return WriteDocument(out, {extension_.get()});
}

bool GetExtensionMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(extension_) && params.End();
}

std::unique_ptr<XmlRpcResponseMethod> GetExtensionMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<GetExtensionResponseMethod>();
}

void GetExtensionMethod::execute(IRpcCallback& callback) {
    // Nothing is reported when parsing left the extension null.
    if (extension_) {
        callback.OnGetExtension(extension_->Get());
    }
}
