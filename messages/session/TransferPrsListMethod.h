#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"

// "xferprslist": fetches the presence-status file; its bytes follow the document on the link.
// Parameters: 1 string id; 2 int, the size in bytes as the size answer gave it. Answered by
// TransferPrsListResponseMethod.
class TransferPrsListMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::TransferPrsList;

    TransferPrsListMethod() : XmlRpcRequestMethod(kIndex) {}

    // False with nothing set for a size that is negative or above kMaxTransferSize.
    bool SetParams(uint64_t id, int size);

    bool toXml(std::string& out) const override;
    // A size outside the transfer bounds does not read.
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnTransferPrsList(id, size) when both are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueInt> size_;
};
