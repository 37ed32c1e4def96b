/*
 * Carries the delete-file request with its two string parameters. SetParams fills them, toXml and
 * parseParams write and read the id, first and second in that order, and execute passes them on.
 * newResponse picks the reply type that the requester waits for.
 */
#include "messages/files/FileDeleteMethod.h"

#include "messages/files/FileDeleteResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool FileDeleteMethod::SetParams(uint64_t id, const std::string& first, const std::string& second) {
    SetId(id);
    SetSlot(first_, first);
    SetSlot(second_, second);
    return true;
}

bool FileDeleteMethod::toXml(std::string& out) const {
    if (!id_ || !first_ || !second_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), first_.get(), second_.get()});
}

bool FileDeleteMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(first_) && params.Required(second_) &&
           params.End();
}

std::unique_ptr<XmlRpcResponseMethod> FileDeleteMethod::newResponse(bool fault) const {
    // A fault reply is built by MakeFault instead of the response that carries a result.
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<FileDeleteResponseMethod>();
}

void FileDeleteMethod::execute(IRpcCallback& callback) {
    if (id_ && first_ && second_) {
        callback.OnFileDelete(GetId(), first_->Get(), second_->Get());
    }
}
