#pragma once

#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcResponseMethod.h"
#include "xmlrpc/XmlRpcValueBool.h"
#include "xmlrpc/XmlRpcValueString.h"

// The answer to "authenticate" and "sauthenticate" (both carry the row of "authenticate"): a
// boolean, true when signed in, then a text (on failure the reason). Like the requests it answers
// it carries no id, so it matches the pending sign-in by id 0. Executing it reports nothing: the
// sign-in waiter reads the result from the object.
class AuthenticateResponseMethod : public XmlRpcResponseMethod {
public:
    AuthenticateResponseMethod() : XmlRpcResponseMethod(MethodIndex::Authenticate) {}

    bool setParams(bool result, const std::string& text);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;

    bool HasResult() const { return result_ && text_; }
    bool GetResult() const { return result_ && result_->Get(); }
    std::string GetText() const { return text_ ? text_->Get() : std::string(); }

private:
    std::unique_ptr<XmlRpcValueBool> result_;
    std::unique_ptr<XmlRpcValueString> text_;
};
