#pragma once

#include "xmlrpc/XmlRpcValue.h"

// A boolean, written as "1" or "0"; read as true exactly when the text's integer is not 0.
class XmlRpcValueBool : public XmlRpcValue {
public:
    static constexpr XmlRpcValueType kType = XmlRpcTypeBool;

    explicit XmlRpcValueBool(bool value = false) : XmlRpcValue(kType), value_(value) {}

    bool write(std::string& out) const override;
    bool read(XMLNavigator& nav) override;

    bool Get() const { return value_; }
    void Set(bool value) { value_ = value; }

private:
    bool value_;
};
