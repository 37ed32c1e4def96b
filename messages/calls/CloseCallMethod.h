#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"

// "closecall": ends one call leg. Parameters: 1 string id = the call id; 2 int, optional: a
// number sent only when greater than 0 (the console passes 0, so it never sends it).
class CloseCallMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::CloseCall;

    CloseCallMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t callId, int number);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnCloseCall(id, the number or 0).
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueInt> number_;
};
