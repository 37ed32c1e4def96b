/*
 * Carries the request for an extension's stored files. SetParams fills the id and extension, and
 * toXml and parseParams write and read them in that order. newResponse gives a
 * GetFilesResponseMethod, which reads the reply array, or a fault.
 */
#include "messages/files/GetFilesMethod.h"

#include "messages/files/GetFilesResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool GetFilesMethod::SetParams(uint64_t id, const std::string& extension) {
    SetId(id);
    SetSlot(extension_, extension);
    return true;
}

bool GetFilesMethod::toXml(std::string& out) const {
    if (!id_ || !extension_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), extension_.get()});
}

bool GetFilesMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(extension_) && params.End();
}

std::unique_ptr<XmlRpcResponseMethod> GetFilesMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<GetFilesResponseMethod>();
}

void GetFilesMethod::execute(IRpcCallback& callback) {
    // An unset id or extension, as before any SetParams or read, skips the callback.
    if (id_ && extension_) {
        callback.OnGetFiles(GetId(), extension_->Get());
    }
}
