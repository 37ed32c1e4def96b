#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "getfileslist": the files the exchange stores for an extension. Parameters: 1 string id;
// 2 string, the extension (the console sends its own). Answered by GetFilesResponseMethod.
class GetFilesMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::GetFiles;

    GetFilesMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t id, const std::string& extension);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnGetFiles(id, extension) when both are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> extension_;
};
