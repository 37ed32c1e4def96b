#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// Base of the requests whose parameters are the id and one text, both required ("parkcall",
// "getcallslist"): one setter, writer and reader; each class adds its row and execute.
class IdAndTextRequestMethod : public XmlRpcRequestMethod {
public:
    bool SetParams(uint64_t id, const std::string& text);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;

protected:
    explicit IdAndTextRequestMethod(int methodIndex) : XmlRpcRequestMethod(methodIndex) {}

    const XmlRpcValueString* Text() const { return text_.get(); }

private:
    std::unique_ptr<XmlRpcValueString> text_;
};
