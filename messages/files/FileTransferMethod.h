#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

// "beginfiletransfer": announces an upload; the file's bytes follow the document on the link.
// Parameters: 1 string id; 2 string, the extension that owns the file; 3 string, the file name
// without folder; 4 int, the size in bytes. Answered by FileTransferResponseMethod.
class FileTransferMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::FileTransfer;

    FileTransferMethod() : XmlRpcRequestMethod(kIndex) {}

    // False with nothing set for a size that is negative or above kMaxTransferSize.
    bool SetParams(uint64_t id, const std::string& extension, const std::string& fileName,
                   int size);

    bool toXml(std::string& out) const override;
    // A size outside the transfer bounds does not read.
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnFileTransfer(id, extension, file name, size) when all are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> extension_;
    std::unique_ptr<XmlRpcValueString> fileName_;
    std::unique_ptr<XmlRpcValueInt> size_;
};
