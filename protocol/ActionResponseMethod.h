#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// The answer to an offered or originated call: a methodResponse with a struct first and the id
// second. The struct carries "CallID" (string, the id when no second parameter follows),
// "action" ("accept", "decline" or "redirect", letter case ignored) and the members each answer
// class takes in TakeMembers. Writing needs the struct; reading needs a struct first, and a
// second parameter, when present, must be a string (it replaces the id); nothing after it is
// examined.
class ActionResponseMethod : public XmlRpcResponseMethod {
public:
    enum Action : int { Accept = 0, Decline = 1, Redirect = 2 };

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;

    // For the side that answers: the struct as it is to be sent.
    void SetStruct(std::unique_ptr<XmlRpcValueStruct> answer) { answer_ = std::move(answer); }

    int GetAction() const { return action_; }
    // With redirect: the "target" array's string elements, in order.
    const std::vector<std::string>& GetTargets() const { return targets_; }

protected:
    ActionResponseMethod(int methodIndex, int action)
        : XmlRpcResponseMethod(methodIndex), action_(action) {}

    // Which action texts this class knows; the action stays as it is for any other text.
    virtual bool AcceptsRedirect() const = 0;
    // The members that go with a recognised action text (called only then) ...
    virtual void TakeActionMembers(const XmlRpcValueStruct& /*answer*/) {}
    // ... and those taken whatever the action.
    virtual void TakeMembers(const XmlRpcValueStruct& answer) = 0;

    // The string elements of an array member; other elements are left out.
    static std::vector<std::string> TextsOf(const XmlRpcValueStruct& answer, std::string_view name);
    // A string member's text, or "" when there is none.
    static std::string TextOf(const XmlRpcValueStruct& answer, std::string_view name);

    std::unique_ptr<XmlRpcValueStruct> answer_;
    int action_;
    std::vector<std::string> targets_;
};
