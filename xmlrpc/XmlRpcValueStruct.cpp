#include "xmlrpc/XmlRpcValueStruct.h"

#include "base/XMLNavigator.h"
#include "xmlrpc/AsciiCase.h"

bool XmlRpcValueStruct::write(std::string& out) const {
    if (members_.empty()) {
        out += "<value><struct>\r\n</struct></value>\r\n";
        return true;
    }
    // Each member's end goes out with the next member's start, in one piece.
    out += "<value><struct>\r\n<member>\r\n<name>";
    for (size_t i = 0; i < members_.size(); ++i) {
        const Member& member = members_[i];
        if (i > 0) {
            out += "</member>\r\n<member>\r\n<name>";
        }
        out += member.name;
        out += "</name>\r\n";
        if (!member.value || !member.value->write(out)) {
            return false;
        }
    }
    out += "</member>\r\n</struct></value>\r\n";
    return true;
}

bool XmlRpcValueStruct::read(XMLNavigator& nav) {
    XmlRpcNestingGuard guard;
    if (!guard.Ok()) {
        return Clear();
    }
    for (;;) {
        if (ReadSimpleMember(nav)) {
            continue;
        }
        NextElement next = ExpectElementEx(nav, "member");
        if (next == NextElement::None) {
            return true;
        }
        // Anything in the struct that is not a member makes the whole struct unreadable.
        if (next != NextElement::Match || !ExpectElementUnguarded(nav, "name")) {
            return Clear();
        }
        // The member is built where it is kept; one whose value does not read empties the struct,
        // and an exception abandons the whole document, so none is ever used half-read.
        if (members_.empty()) {
            members_.reserve(16);
        }
        Member& member = members_.emplace_back();
        std::string_view nameText;
        if (nav.GetElementTextAndLeave(nameText)) {
            member.name.assign(nameText.data(), nameText.size());
        }
        if (ReadXmlRpcValueEx(nav, member.value) != NextElement::Match ||
            !member.value->read(nav)) {
            return Clear();
        }
        nav.LeaveElement();
        nav.LeaveElement();
    }
}

// Most members hold a number or a text written the usual way: read in one step. Anything else
// is left to the element-by-element reading, which reads these alike.
bool XmlRpcValueStruct::ReadSimpleMember(XMLNavigator& nav) {
    XMLNavigator::Lookahead look = nav.Look();
    XMLNavigator::SimpleMember simple;
    if (!look.Member(simple)) {
        return false;
    }
    std::unique_ptr<XmlRpcValue> value = ReadScalarText(simple.type, simple.text);
    if (!value) {
        return false;
    }
    nav.Take(look);
    if (members_.empty()) {
        members_.reserve(16);
    }
    // Built where it is kept: moving a member costs a copy of its name.
    Member& member = members_.emplace_back();
    member.name.assign(simple.name.data(), simple.name.size());
    member.value = std::move(value);
    return true;
}

XmlRpcValue* XmlRpcValueStruct::Find(std::string_view name) const {
    for (const Member& member : members_) {
        if (EqualsNoCase(member.name, name)) {
            return member.value.get();
        }
    }
    return nullptr;
}

void XmlRpcValueStruct::AddMember(std::string_view name, std::unique_ptr<XmlRpcValue> value) {
    for (Member& member : members_) {
        if (EqualsNoCase(member.name, name)) {
            member.value = std::move(value);
            return;
        }
    }
    members_.push_back(Member{std::string(name), std::move(value)});
}

bool XmlRpcValueStruct::Clear() {
    members_.clear();
    return false;
}
