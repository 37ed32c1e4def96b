#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "injectdtmf": sends touch-tone digits on a call leg. Parameters: 1 string id = call id; 2 string,
// the digits.
class InjectDTMFMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::InjectDTMF;

    InjectDTMFMethod() : XmlRpcRequestMethod(kIndex) {}

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnInjectDTMF(id, digits) when the digits is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> digits_;
};
