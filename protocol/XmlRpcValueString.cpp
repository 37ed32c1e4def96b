#include "protocol/XmlRpcValueString.h"

#include "base/XMLBuffer.h"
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
    XMLBuffer text(64);
    if (nav.GetElementText(text)) {
        value_ = text.Str();
    }
    UnescapeXmlText(value_);
    nav.LeaveElement();
    return true;
}
