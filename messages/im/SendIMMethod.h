#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "messages/im/MsgContent.h"
#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// "sendim": an instant message from the operator. Parameters: 1 struct with the strings "From",
// "To", "DisplayName" and "UserName" (each only when not empty), "MsgType", "MsgSubType",
// "MsgBody"; 2 string id = the new message id, under which the delivery report arrives.
class SendIMMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::SendIM;

    SendIMMethod() : XmlRpcRequestMethod(kIndex) {}

    // False, with no struct, when the recipient cannot be formatted.
    bool SetParams(uint64_t id, const std::string& from, const PartyInfo& recipient,
                   const std::string& displayName, const std::string& userName,
                   const MsgContent& content);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnSendIM(id, From, sender, 0, recipient, content) when the struct is present: without a
    // "From" string everything is empty; without a "To" that parses only From is passed; else the
    // sender carries "DisplayName" and "UserName" and the content its three members.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueStruct> message_;
};
