#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "messages/files/VoiceMailInfo.h"
#include "protocol/IRpcCallback.h"
#include "protocol/MethodTable.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueArray.h"

// "vmlistarrived": the voice-mail messages of the mailbox, sent on the mail subscription (its id
// is the subscription's). Parameters: 1 string id; 2 array, one struct per message with "MsgID",
// "Type", "State", "StartTime", "Duration", "Size" (ints) and "Owner" (string).
class VMListArrivedMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::VMListArrived;

    VMListArrivedMethod() : XmlRpcRequestMethod(kIndex) {}

    // Sets the id and appends one struct per message (StartTime as its low 32 bits).
    bool SetParams(uint64_t id, const VoiceMailInfoList& messages);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnVMListArrived(id, messages) when id and array are present. Each struct element fills a
    // fresh record; other elements are skipped; a size outside the transfer bounds reads as 0.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueArray> messages_;
};
