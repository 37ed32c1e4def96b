/*
 * Writes and reads the types that hold text. write picks the tags from the value's runtime type,
 * so the date-time and base64 subclasses share it, and escapes value_. read and ReadText unescape
 * the element's text into value_.
 */
#include "xmlrpc/XmlRpcValueString.h"

#include "base/XMLNavigator.h"
#include "xmlrpc/XmlText.h"

namespace {

// The tags around the text of each type that holds one, spelt out: every answer writes one.
struct TextTags {
    std::string_view open;
    std::string_view close;
};

TextTags TagsOf(XmlRpcValueType type) {
    switch (type) {
        case XmlRpcTypeDateTime:
            return {"<value><dateTime.iso8601>", "</dateTime.iso8601></value>\r\n"};
        case XmlRpcTypeBase64:
            return {"<value><base64>", "</base64></value>\r\n"};
        // Any other type, plain string included, gets the string tags.
        default:
            return {"<value><string>", "</string></value>\r\n"};
    }
}

}  // namespace

bool XmlRpcValueString::write(std::string& out) const {
    const TextTags tags = TagsOf(Type());
    out += tags.open;
    AppendEscapedXmlText(out, value_);
    out += tags.close;
    return true;
}

bool XmlRpcValueString::read(XMLNavigator& nav) {
    std::string_view text;
    if (nav.GetElementTextAndLeave(text)) {
        ReadText(text);
    } else {
        UnescapeXmlText(value_);
    }
    return true;
}

void XmlRpcValueString::ReadText(std::string_view text) {
    // The text is copied before decoding, since UnescapeXmlText works in place on a std::string.
    value_.assign(text.data(), text.size());
    UnescapeXmlText(value_);
}
