#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"

// "dtmfdigitdetected": a touch-tone digit was detected on a call leg. Parameters: 1 string id =
// call id; 2 int, the digit's character code.
class DtmfDigitReceivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::DtmfDigitReceived;

    DtmfDigitReceivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // The int holds the character's code, sign-extended from 8 bits.
    bool setParams(uint64_t callId, char digit);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnDtmfDigitReceived(id, the low 8 bits of the int) when the digit is present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueInt> digit_;
};
