#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"

// "prsarrived": a presence switch of a subscription. Parameters: 1 string id = subscription id;
// 2 boolean.
class PresenceArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::PresenceArrived;

    PresenceArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // The boolean is true exactly when the number is 1.
    bool setParams(uint64_t id, int number);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnPresenceArrived(id, switch) when both are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> present_;
};
