#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueInt.h"

// "responseim": the delivery report of an instant message, in both directions. Parameters:
// 1 string id = the message id; 2 boolean, true when the message was taken; 3 int, optional: the
// reason of a refusal.
class ResponseIMMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::ResponseIM;

    ResponseIMMethod() : XmlRpcRequestMethod(kIndex) {}

    // The boolean is true exactly when the flag is 1; the reason is written only with flag 0.
    bool SetParams(uint64_t id, int flag, int code);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnResponseIM(id, 1, 0) when taken; (id, 0, reason or 0) when refused; nothing without the
    // boolean.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueBool> taken_;
    std::unique_ptr<XmlRpcValueInt> code_;
};
