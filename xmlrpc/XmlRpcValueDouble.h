#pragma once

#include <string_view>

#include "xmlrpc/XmlRpcValue.h"

// A 64-bit double, written in fixed notation with six decimals ("2.500000") and read like atof,
// both in the C locale whatever the process locale is.
class XmlRpcValueDouble : public XmlRpcValue {
public:
    static constexpr XmlRpcValueType kType = XmlRpcTypeDouble;

    explicit XmlRpcValueDouble(double value = 0.0) : XmlRpcValue(kType), value_(value) {}

    bool write(std::string& out) const override;
    bool read(XMLNavigator& nav) override;

    double Get() const { return value_; }
    void Set(double value) { value_ = value; }

    static double ParseText(std::string_view text);

private:
    double value_;
};
