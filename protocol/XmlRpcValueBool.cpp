/*
 * Writes a boolean value as 1 or 0 and reads it back as an integer.
 */
#include "protocol/XmlRpcValueBool.h"

#include "base/XMLBuffer.h"
#include "base/XMLNavigator.h"
#include "protocol/XmlRpcValueInt.h"

bool XmlRpcValueBool::write(std::string& out) const {
    out += value_ ? "<value><boolean>1</boolean></value>\r\n"
                  : "<value><boolean>0</boolean></value>\r\n";
    return true;
}

bool XmlRpcValueBool::read(XMLNavigator& nav) {
    XMLBuffer text(32);
    if (nav.GetElementText(text)) {
        // Any nonzero integer text reads as true, so "2" gives true. With no text, the old value
        // stays, and read still returns true.
        value_ = XmlRpcValueInt::ParseText(text.View()) != 0;
    }
    nav.LeaveElement();
    return true;
}
