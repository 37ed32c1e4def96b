#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"

// "holdcall": puts a call on hold or takes it back. Parameters: 1 string id = call id;
// 2 boolean, true to hold.
class HoldCallMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::HoldCall;

    HoldCallMethod() : XmlRpcRequestMethod(kIndex) {}

    // The boolean takes the flag: 1 to hold, 0 to take back.
    bool SetParams(uint64_t callId, int flag);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnHoldCall(id, hold) when id and flag are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> hold_;
};
