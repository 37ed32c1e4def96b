#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MethodTable.h"
#include "protocol/PartyInfo.h"
#include "protocol/XmlRpcRequestMethod.h"
#include "xmlrpc/XmlRpcValueStruct.h"

// "callissplit": the two legs a split produced. Parameters: 1 string id = the split call's id;
// 2 struct with the strings "CallID1", "UserInfo1" (address of the party on the first leg),
// "CallID2", "UserInfo2".
class CallIsSplitMethod : public XmlRpcRequestMethod {
public:
    static constexpr int kIndex = MethodIndex::CallIsSplit;

    CallIsSplitMethod() : XmlRpcRequestMethod(kIndex) {}

    bool SetParams(uint64_t id, uint64_t firstCallId, const PartyInfo& firstParty,
                   uint64_t secondCallId, const PartyInfo& secondParty);

    bool toXml(std::string& out) const override;
    bool parseParams(XMLNavigator& nav) override;
    // OnCallIsSplit(id, first call id, first party, second call id, second party) when id and
    // struct are present; a member that is missing or not a string leaves 0 or an empty party.
    void execute(IRpcCallback& callback) override;

private:
    std::unique_ptr<XmlRpcValueStruct> legs_;
};
