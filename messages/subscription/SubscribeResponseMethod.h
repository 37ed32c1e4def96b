#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueInt.h"

// The answer to "subscribe": 1 string id; 2 boolean, true when subscribed; 3 int, the result code
// (reported when the subscription failed). All three are required.
class SubscribeResponseMethod : public XmlRpcResponseMethod {
public:
    SubscribeResponseMethod() : XmlRpcResponseMethod(MethodIndex::Subscribe) {}

    bool SetParams(uint64_t id, bool subscribed, int code);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnSubscribeResponse(id, subscribed, code) when all three are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> subscribed_;
    std::unique_ptr<XmlRpcValueInt> code_;
};
