/*
 * Writes and reads an array's elements in order. Reading tracks nesting depth and discards every
 * element already read when any part fails.
 */
#include "xmlrpc/XmlRpcValueArray.h"

#include "base/XMLNavigator.h"

bool XmlRpcValueArray::write(std::string& out) const {
    out += "<value><array><data>\r\n";
    for (const auto& element : elements_) {
        if (!element || !element->write(out)) {
            return false;
        }
    }
    out += "</data></array></value>\r\n";
    return true;
}

bool XmlRpcValueArray::read(XMLNavigator& nav) {
    XmlRpcNestingGuard guard;
    if (!guard.Ok() || !ExpectElementUnguarded(nav, "data")) {
        return Clear();
    }
    for (;;) {
        std::unique_ptr<XmlRpcValue> element;
        // None means "data" has ended and the reader has left it.
        NextElement next = ReadXmlRpcValueEx(nav, element);
        if (next == NextElement::None) {
            break;
        }
        // Anything in "data" that is not a typed value makes the whole array unreadable.
        if (next != NextElement::Match || !element->read(nav)) {
            return Clear();
        }
        elements_.push_back(std::move(element));
        // Leaves the element's "value", since read() stops inside it.
        nav.LeaveElement();
    }
    // Leaves the "array" element, so the reader ends inside "value" as read() must.
    nav.LeaveElement();
    return true;
}

bool XmlRpcValueArray::Clear() {
    elements_.clear();
    return false;
}
