#pragma once

#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "authenticate": signs in with user name and password (no id). The console signs in with
// "sauthenticate" instead, so the password never travels; this one is only read and answered.
class AuthenticateMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::Authenticate;

    AuthenticateMethod() : XmlRpcRequestMethod(kIndex) {}

    bool setParams(const std::string& user, const std::string& password);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // An AuthenticateResponseMethod (row of "authenticate") or a fault.
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnAuthenticate(user, password); both empty when either is missing.
    void execute(IRpcCallback& callback) override;

    // The answer shared by "authenticate" and "sauthenticate".
    static std::unique_ptr<XmlRpcResponseMethod> NewSignInResponse(
        const XmlRpcRequestMethod& request, bool fault);

private:
    std::unique_ptr<XmlRpcValueString> user_;
    std::unique_ptr<XmlRpcValueString> password_;
};
