#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "messages/im/MsgContent.h"
#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// "imarrived": an instant message for the operator. Parameters: 1 struct with the strings "From",
// "Contact", "To", "MsgType", "MsgSubType", "MsgBody"; 2 string id = the message id (the id comes
// second). The console answers it, and later reports its fate with "responseim" under the same id.
class IMArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::IMArrived;

    IMArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // "Contact" is the contact formatted as the given kind; "To" the recipient's SIP address when
    // it has a host, else "tel:" and its number.
    bool SetParams(uint64_t id, uint32_t kind, const std::string& from, const PartyInfo& contact,
                   const PartyInfo& recipient, const MsgContent& content);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnIMArrived(id, From, contact, recipient, content) when every member is a string, a
    // non-empty "Contact" parses and "To" parses; otherwise the message is dropped.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueStruct> message_;
};
