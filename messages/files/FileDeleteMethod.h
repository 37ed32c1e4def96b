#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "deletefile": deletes a stored file. Parameters: 1 string id; 2 string; 3 string. Answered by
// FileDeleteResponseMethod. The console never sends it.
class FileDeleteMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::FileDelete;

    FileDeleteMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t id, const std::string& first, const std::string& second);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnFileDelete(id, first, second) when all are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> first_;
    std::unique_ptr<XmlRpcValueString> second_;
};
