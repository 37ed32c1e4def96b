#pragma once

#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "sauthenticate": the console's sign-in, the first message of every connection (no id). It
// carries the user name, the local time text and the digest over user name, password, time text
// and the client identifier, so the exchange can check the password without it being sent.
// Answered by AuthenticateResponseMethod.
class SAuthenticateMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::SAuthenticate;

    SAuthenticateMethod() : XmlRpcRequestMethod(kIndex) {}

    bool setParams(const std::string& user, const std::string& time, const std::string& digest);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnSAuthenticate(user, time, digest) when all three are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> user_;
    std::unique_ptr<XmlRpcValueString> time_;
    std::unique_ptr<XmlRpcValueString> digest_;
};
