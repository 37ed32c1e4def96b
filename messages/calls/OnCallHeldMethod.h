#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"

// "callheld": the outcome of a "holdcall". Parameters: 1 string id = call id; 2 boolean, the
// direction (true for a hold, false for a take-back); 3 boolean, the result.
class OnCallHeldMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::OnCallHeld;

    OnCallHeldMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t callId, int direction, int result);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnCallHeld(id, direction, result) when all three are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> direction_;
    std::unique_ptr<XmlRpcValueBool> result_;
};
