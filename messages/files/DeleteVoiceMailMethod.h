#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueString.h"

// "deletevmlist": deletes voice-mail messages. Parameters: 1 string id; 2 string, the mailbox
// extension; 3 string, the message ids in decimal separated by ":".
class DeleteVoiceMailMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::DeleteVoiceMail;

    DeleteVoiceMailMethod() : XmlRpcRequestMethod(kIndex) {}

    // False with nothing set for an empty list.
    bool SetParams(uint64_t id, const std::string& extension, const std::vector<int>& mailIds);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnDeleteVoiceMail(id, extension, ids) when all are present; empty pieces of the id text are
    // skipped ("3::5:" gives 3, 5).
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueString> extension_;
    std::unique_ptr<XmlRpcValueString> mailIds_;
};
