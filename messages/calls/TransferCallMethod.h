#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "transfercall": transfers a call leg. Parameters: 1 string id = call id; 2 string, the target
// address; 3 string, optional: the transferring side (the console sends its operator phone).
class TransferCallMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::TransferCall;

    TransferCallMethod() : XmlRpcRequestMethod(kIndex) {}

    // False with nothing set, not even the id, when the target cannot be formatted. The text is
    // kept only when not empty.
    bool SetParams(uint64_t callId, const PartyInfo& target, const std::string& text);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnTransferCall(id, target, text or ""); a missing or unreadable target gives an empty
    // party and an empty text.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> target_;
    std::unique_ptr<XmlRpcValueString> text_;
};
