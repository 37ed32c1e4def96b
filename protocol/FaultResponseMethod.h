#pragma once

#include <memory>
#include <string>

#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// The error answer: a struct with "faultCode" (int) and "faultString" (string). A fault document
// carries no id, so a received one has id 0.
class FaultResponseMethod : public XmlRpcResponseMethod {
public:
    explicit FaultResponseMethod(int methodIndex = -1);

    bool toXml(std::string& out) const override;
    // OnFault(id, code, text) when the struct holds an int "faultCode"; the text is "faultString"
    // when that is a string, else empty.
    void execute(IRpcCallback& callback) override;
    bool parseFault(XMLNavigator& nav) override;

    // Creates the struct when missing and adds (or replaces) both members; returns true.
    bool SetFault(int code, const std::string& text);

    const XmlRpcValueStruct* GetFaultStruct() const { return fault_.get(); }

private:
    std::unique_ptr<XmlRpcValueStruct> fault_;
};
