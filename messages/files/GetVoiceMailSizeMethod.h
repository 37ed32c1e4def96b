#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

// "getvoicemailsize": the size of one voice-mail message. Parameters: 1 string id; 2 string, the
// mailbox extension; 3 int, the message id. Answered by GetVoiceMailSizeResponseMethod.
class GetVoiceMailSizeMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::GetVoiceMailSize;

    GetVoiceMailSizeMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t id, const std::string& extension, int mailId);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    std::unique_ptr<XmlRpcResponseMethod> newResponse(bool fault) const override;
    // OnGetVoiceMailSize(id, extension, message id) when all are present.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> extension_;
    std::unique_ptr<XmlRpcValueInt> mailId_;
};
