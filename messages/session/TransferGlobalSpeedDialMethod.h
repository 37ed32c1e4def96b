#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueInt.h"

// "transferglobalsd": fetches the speed-dial file; its bytes follow the document on the link.
// Parameters: 1 string id; 2 boolean, a flag (the console sends false); 3 int, the size in bytes
// as the size answer gave it. Answered by GlobalSpeedDialResponseMethod.
class TransferGlobalSpeedDialMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::TransferGlobalSpeedDial;

    TransferGlobalSpeedDialMethod() : XmlRpcRequestMethod(kIndex) {}

    // The flag is true when flag is not 0. False with nothing set for a size that is negative or
    // above kMaxTransferSize.
    bool SetParams(uint64_t id, int flag, int size);

    bool toXml(std::string& out) const override;
    // A size outside the transfer bounds does not read.
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnTransferGlobalSpeedDial(id, flag, size) when all are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> flag_;
    std::unique_ptr<XmlRpcValueInt> size_;
};
