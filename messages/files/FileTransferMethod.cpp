/*
 * Carries the upload announcement: the extension, the file name and the size in bytes. The size
 * bounds are applied both when the values are set and when they are read. toXml writes the id,
 * extension, file name and size in that order, and parseParams reads them back. newResponse
 * chooses FileTransferResponseMethod or a fault, and execute passes the values to the callback.
 */
#include "messages/files/FileTransferMethod.h"

#include "messages/files/FileTransferResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "protocol/WireLimits.h"
#include "xmlrpc/ParamReader.h"

bool FileTransferMethod::SetParams(uint64_t id, const std::string& extension,
                                   const std::string& fileName, int size) {
    if (!IsValidTransferSize(size)) {
        return false;
    }
    SetId(id);
    SetSlot(extension_, extension);
    SetSlot(fileName_, fileName);
    SetSlot(size_, size);
    return true;
}

bool FileTransferMethod::toXml(std::string& out) const {
    if (!id_ || !extension_ || !fileName_ || !size_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), extension_.get(), fileName_.get(), size_.get()});
}

bool FileTransferMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(extension_) && params.Required(fileName_) &&
           params.Required(size_) && params.End() && IsValidTransferSize(size_->Get());
}

std::unique_ptr<XmlRpcResponseMethod> FileTransferMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<FileTransferResponseMethod>();
}

void FileTransferMethod::execute(IRpcCallback& callback) {
    if (id_ && extension_ && fileName_ && size_) {
        int size = size_->Get();
        callback.OnFileTransfer(GetId(), extension_->Get(), fileName_->Get(), size);
    }
}
