#pragma once

#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueString.h"

// "incomingimhandling": asks the exchange to deliver an extension's instant messages to this
// connection, or to stop. Parameters (no id): 1 string, the extension; 2 boolean, on or off.
class IncomingIMHandlingMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::IncomingIMHandling;

    IncomingIMHandlingMethod() : XmlRpcRequestMethod(kIndex) {}

    // The boolean is true exactly when the flag is 1.
    bool SetParams(const std::string& extension, int flag);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnIncomingIMHandling(extension, on) when both are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> extension_;
    std::unique_ptr<XmlRpcValueBool> on_;
};
