/*
 * Writes a string value under the element name that TypeName gives, with its text escaped, and
 * reads it back with entities decoded.
 */
#include "protocol/XmlRpcValueString.h"

#include "base/XMLNavigator.h"
#include "protocol/XmlText.h"

bool XmlRpcValueString::write(std::string& out) const {
    const char* name = TypeName();
    out += "<value><";
    out += name;
    out += '>';
    AppendEscapedXmlText(out, value_);
    out += "</";
    out += name;
    out += "></value>\r\n";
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
    // The text is copied into value_ first, because UnescapeXmlText decodes in place within the
    // string.
    value_.assign(text.data(), text.size());
    UnescapeXmlText(value_);
}
