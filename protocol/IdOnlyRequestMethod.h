#pragma once

#include "protocol/XmlRpcRequestMethod.h"

// A request whose only parameter is its id: filled with SetId, written as one string "param",
// read by the id-only reader (the id, then nothing further). A concrete class adds its
// constructor (the table row) and execute.
class IdOnlyRequestMethod : public XmlRpcRequestMethod {
public:
    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;

protected:
    explicit IdOnlyRequestMethod(int methodIndex) : XmlRpcRequestMethod(methodIndex) {}
};
