#pragma once

#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueString.h"

// "incomingcallhandling": a client announces whether it handles incoming calls. No id;
// parameters: 1 string, a text; 2 boolean, the switch. The console never sends it.
class IncomingCallHandlingMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::IncomingCallHandling;

    IncomingCallHandlingMethod() : XmlRpcRequestMethod(kIndex) {}

    // The switch is on exactly when on is 1.
    virtual bool setParams(const std::string& text, int on);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnIncomingCallHandling(text, switch) when both are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> text_;
    std::unique_ptr<XmlRpcValueBool> on_;
};
