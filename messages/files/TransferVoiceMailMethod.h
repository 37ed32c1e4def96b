#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

// "transfervoicemail": downloads one voice-mail message; its bytes follow the document on the
// link. Parameters: 1 string id; 2 string, the mailbox extension; 3 int, the message id; 4 int,
// the size in bytes as the size answer gave it. Answered by TransferVoiceMailResponseMethod.
class TransferVoiceMailMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::TransferVoiceMail;

    TransferVoiceMailMethod() : XmlRpcRequestMethod(kIndex) {}

    // False with nothing set for a size that is negative or above kMaxTransferSize.
    bool SetParams(uint64_t id, const std::string& extension, int mailId, int size);

    bool toXml(std::string& out) const override;
    // A size outside the transfer bounds does not read.
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnTransferVoiceMail(id, extension, message id, size) when all are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> extension_;
    std::unique_ptr<XmlRpcValueInt> mailId_;
    std::unique_ptr<XmlRpcValueInt> size_;
};
