/*
 * Reads and writes an XML-RPC int. write puts to_chars digits between fixed tags. read passes the
 * element's text through ReadText to the header's ParseText, whose plain-digit fast path falls
 * back to ParseAnyText.
 */
#include "xmlrpc/XmlRpcValueInt.h"

#include <charconv>
#include <limits>

#include "base/XMLNavigator.h"

int32_t XmlRpcValueInt::ParseAnyText(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t magnitude = 0;
    // This is one past the int32 maximum, so "-2147483648" reaches the minimum exactly. Digits
    // that come after the magnitude passes it are still consumed but no longer added, which keeps
    // the magnitude within int64.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (magnitude <= kLimit) {
            magnitude = magnitude * 10 + (text[i] - '0');
        }
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

bool XmlRpcValueInt::write(std::string& out) const {
    // The longest value, "-2147483648", takes 11 bytes.
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof(digits), value_).ptr;
    out += "<value><int>";
    out.append(digits, end);
    out += "</int></value>\r\n";
    return true;
}

bool XmlRpcValueInt::read(XMLNavigator& nav) {
    std::string_view text;
    if (nav.GetElementTextAndLeave(text)) {
        ReadText(text);
    }
    return true;
}

void XmlRpcValueInt::ReadText(std::string_view text) {
    value_ = ParseText(text);
}
