/*
 * Computes the exact length of the text the value classes write without writing it. Each type's
 * fixed tags are added to the length of its variable part, recursing through array elements and
 * struct members. The tag strings here must match those the write methods append, or the reserved
 * size will be wrong.
 */
#include "xmlrpc/XmlRpcTextSize.h"

#include <charconv>
#include <string_view>

#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueDouble.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"
#include "xmlrpc/XmlRpcValueStruct.h"
#include "xmlrpc/XmlText.h"

namespace {

// The fixed texts around each kind of value, as the value classes write them.
constexpr size_t Length(std::string_view text) {
    return text.size();
}

// The tags alone take 12 plus 16 bytes, so an int 42 totals 30.
constexpr size_t kIntTags = Length("<value><int>") + Length("</int></value>\r\n");
// A boolean's text is always one digit, so the whole element has a fixed length.
constexpr size_t kBoolText = Length("<value><boolean>1</boolean></value>\r\n");
constexpr size_t kDoubleTags = Length("<value><double>") + Length("</double></value>\r\n");
constexpr size_t kStringTags = Length("<value><string>") + Length("</string></value>\r\n");
constexpr size_t kDateTimeTags =
    Length("<value><dateTime.iso8601>") + Length("</dateTime.iso8601></value>\r\n");
constexpr size_t kBase64Tags = Length("<value><base64>") + Length("</base64></value>\r\n");
constexpr size_t kArrayTags =
    Length("<value><array><data>\r\n") + Length("</data></array></value>\r\n");
constexpr size_t kStructTags = Length("<value><struct>") + Length("\r\n</struct></value>\r\n");
constexpr size_t kMemberTags =
    Length("\r\n<member>\r\n<name>") + Length("</name>\r\n") + Length("</member>");

size_t IntDigits(int32_t value) {
    char digits[16];
    // A 32-bit int needs at most 11 characters ("-" and ten digits), well inside the buffer.
    return static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
}

size_t DoubleDigits(double value) {
    char digits[400];
    // Fixed notation with six decimals: 1.5 counts as "1.500000", eight bytes. The buffer holds
    // even the largest double's 309 integer digits.
    auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? static_cast<size_t>(result.ptr - digits) : 0;
}

}  // namespace

size_t XmlRpcTextSize(const XmlRpcValue& value) {
    switch (value.Type()) {
        case XmlRpcTypeInt:
            return kIntTags + IntDigits(static_cast<const XmlRpcValueInt&>(value).Get());
        case XmlRpcTypeBool:
            return kBoolText;
        case XmlRpcTypeDouble:
            return kDoubleTags + DoubleDigits(static_cast<const XmlRpcValueDouble&>(value).Get());
        case XmlRpcTypeString:
            // Text is counted as escaped, since markup characters grow when written.
            return kStringTags +
                   EscapedXmlTextSize(static_cast<const XmlRpcValueString&>(value).Get());
        case XmlRpcTypeDateTime:
            return kDateTimeTags +
                   EscapedXmlTextSize(static_cast<const XmlRpcValueString&>(value).Get());
        case XmlRpcTypeBase64:
            return kBase64Tags +
                   EscapedXmlTextSize(static_cast<const XmlRpcValueString&>(value).Get());
        case XmlRpcTypeArray: {
            const auto& array = static_cast<const XmlRpcValueArray&>(value);
            size_t size = kArrayTags;
            for (size_t i = 0; i < array.Size(); ++i) {
                // A null element adds nothing to the size.
                if (const XmlRpcValue* element = array.At(i)) {
                    size += XmlRpcTextSize(*element);
                }
            }
            return size;
        }
        case XmlRpcTypeStruct: {
            const auto& members = static_cast<const XmlRpcValueStruct&>(value);
            size_t size = kStructTags;
            for (size_t i = 0; i < members.Size(); ++i) {
                const XmlRpcValueStruct::Member& member = members.At(i);
                // Each member adds 36 bytes of tags plus its name's byte length.
                size += kMemberTags + member.name.size();
                if (member.value) {
                    size += XmlRpcTextSize(*member.value);
                }
            }
            return size;
        }
    }
    // An unknown tag counts as empty.
    return 0;
}
