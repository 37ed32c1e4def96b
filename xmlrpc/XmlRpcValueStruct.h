#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xmlrpc/XmlRpcValue.h"

// Named members in insertion order. Names compare ignoring ASCII case and keep the case they were
// first added with. A struct read from the wire may hold a name twice; Find returns the first.
class XmlRpcValueStruct : public XmlRpcValue {
public:
    static constexpr XmlRpcValueType kType = XmlRpcTypeStruct;

    struct Member {
        std::string name;
        std::unique_ptr<XmlRpcValue> value;
    };

    XmlRpcValueStruct() : XmlRpcValue(kType) {}

    bool write(std::string& out) const override;
    // A failed read leaves the struct empty.
    bool read(XMLNavigator& nav) override;

    // The first member's value whose name matches; null when none. The struct keeps ownership.
    XmlRpcValue* Find(std::string_view name) const;
    // The first matching member's value when it has T's type, else null.
    template <class T>
    T* FindAs(std::string_view name) const {
        return XmlRpcCast<T>(Find(name));
    }
    // Takes the value; replaces the first member of that name in place (its old value destroyed,
    // its stored name kept), or appends a new member.
    void AddMember(std::string_view name, std::unique_ptr<XmlRpcValue> value);

    size_t Size() const { return members_.size(); }
    bool Empty() const { return members_.empty(); }
    const Member& At(size_t i) const { return members_[i]; }
    // Destroys every member; returns false, the result of the failed read that calls it.
    bool Clear();

private:
    bool ReadSimpleMember(XMLNavigator& nav);

    std::vector<Member> members_;
};
