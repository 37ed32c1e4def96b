#pragma once

#include <cstdint>

#include "xmlrpc/XmlRpcValue.h"

// A 32-bit signed integer; read like atoi in the C locale, out-of-range texts clamped.
class XmlRpcValueInt : public XmlRpcValue {
public:
    static constexpr XmlRpcValueType kType = XmlRpcTypeInt;

    explicit XmlRpcValueInt(int32_t value = 0) : XmlRpcValue(kType), value_(value) {}

    bool write(std::string& out) const override;
    bool read(XMLNavigator& nav) override;
    // Reads the type element's text, as the document holds it.
    void ReadText(std::string_view text);

    int32_t Get() const { return value_; }
    void Set(int32_t value) { value_ = value; }

    // atoi's reading (leading blanks, optional sign, digits up to the first other character, no
    // digits gives 0), clamped to the 32-bit range.
    static int32_t ParseText(std::string_view text) {
        // Nearly every number on the wire is a few plain digits: read here, without a call.
        if (text.empty() || text.size() > 9) {
            return ParseAnyText(text);
        }
        int32_t value = 0;
        for (const char c : text) {
            if (c < '0' || c > '9') {
                return ParseAnyText(text);
            }
            value = value * 10 + (c - '0');
        }
        return value;
    }

private:
    static int32_t ParseAnyText(std::string_view text);

    int32_t value_;
};
