#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueString.h"

// "callparked": the outcome of a "parkcall". Parameters: 1 string id = call id; 2 string, the
// extension where the call was parked; 3 boolean, the result.
class OnCallParkedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::OnCallParked;

    OnCallParkedMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t callId, const std::string& extension, int result);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnCallParked(id, extension, result) when all three are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> extension_;
    std::unique_ptr<XmlRpcValueBool> result_;
};
