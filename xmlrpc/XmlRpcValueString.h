#pragma once

#include <string>

#include "xmlrpc/XmlRpcValue.h"

// UTF-8 text; escaped on writing, unescaped on reading (see XmlText.h).
class XmlRpcValueString : public XmlRpcValue {
public:
    static constexpr XmlRpcValueType kType = XmlRpcTypeString;

    XmlRpcValueString() : XmlRpcValue(kType) {}
    explicit XmlRpcValueString(std::string value) : XmlRpcValue(kType), value_(std::move(value)) {}

    bool write(std::string& out) const override;
    bool read(XMLNavigator& nav) override;
    // Reads the type element's text, as the document holds it (entities not yet decoded).
    void ReadText(std::string_view text);

    const std::string& Get() const { return value_; }
    void Set(std::string value) { value_ = std::move(value); }

protected:
    XmlRpcValueString(XmlRpcValueType type, std::string value)
        : XmlRpcValue(type), value_(std::move(value)) {}

private:
    std::string value_;
};
