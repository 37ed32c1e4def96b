/*
 * Writes a boolean as one digit and reads it through the int parser. A missing text keeps the
 * current value and still reads as success.
 */
#include "xmlrpc/XmlRpcValueBool.h"

#include "base/XMLNavigator.h"
#include "xmlrpc/XmlRpcValueInt.h"

bool XmlRpcValueBool::write(std::string& out) const {
    out += value_ ? "<value><boolean>1</boolean></value>\r\n"
                  : "<value><boolean>0</boolean></value>\r\n";
    return true;
}

bool XmlRpcValueBool::read(XMLNavigator& nav) {
    std::string_view text;
    if (nav.GetElementTextAndLeave(text)) {
        value_ = XmlRpcValueInt::ParseText(text) != 0;
    }
    return true;
}
