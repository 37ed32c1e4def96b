/*
 * Builds, writes, reads and dispatches the split notice. SetParams fills the id and a struct
 * holding two call ids with their party addresses, and toXml and parseParams both keep the order
 * id then struct. execute unpacks each leg through ReadLeg before calling OnCallIsSplit. Both
 * slots must be set before the message is written or dispatched.
 */
#include "messages/calls/CallIsSplitMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueString.h"

namespace {

// Reads one leg's call id and party address; each output is touched only when its member is a
// string, so the caller's defaults stand otherwise.
void ReadLeg(const XmlRpcValueStruct& legs, const char* idName, const char* partyName,
             uint64_t& callId, PartyInfo& party) {
    if (const auto* id = legs.FindAs<XmlRpcValueString>(idName)) {
        callId = IdFromString(id->Get());
    }
    if (const auto* address = legs.FindAs<XmlRpcValueString>(partyName)) {
        party.Parse(address->Get());
    }
}

}  // namespace

bool CallIsSplitMethod::SetParams(uint64_t id, uint64_t firstCallId, const PartyInfo& firstParty,
                                  uint64_t secondCallId, const PartyInfo& secondParty) {
    SetId(id);
    XmlRpcValueStruct& legs = MakeSlot(legs_);
    legs.AddMember("CallID1", std::make_unique<XmlRpcValueString>(IdToString(firstCallId)));
    legs.AddMember("UserInfo1", std::make_unique<XmlRpcValueString>(firstParty.Address()));
    legs.AddMember("CallID2", std::make_unique<XmlRpcValueString>(IdToString(secondCallId)));
    legs.AddMember("UserInfo2", std::make_unique<XmlRpcValueString>(secondParty.Address()));
    return true;
}

bool CallIsSplitMethod::toXml(std::string& out) const {
    if (!id_ || !legs_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), legs_.get()});
}

bool CallIsSplitMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(legs_) && params.End();
}

void CallIsSplitMethod::execute(IRpcCallback& callback) {
    // Without both values nothing is reported, not even with default legs.
    if (!id_ || !legs_) {
        return;
    }
    uint64_t firstCallId = 0;
    uint64_t secondCallId = 0;
    PartyInfo firstParty;
    PartyInfo secondParty;
    ReadLeg(*legs_, "CallID1", "UserInfo1", firstCallId, firstParty);
    ReadLeg(*legs_, "CallID2", "UserInfo2", secondCallId, secondParty);
    callback.OnCallIsSplit(GetId(), firstCallId, firstParty, secondCallId, secondParty);
}
