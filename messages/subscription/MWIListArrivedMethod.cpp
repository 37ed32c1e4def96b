/*
 * Carries message-waiting counts as an array of structs of ints. One name-to-field table drives
 * both directions: setParams writes every field under its name, and execute reads the same names
 * back into MwiInfo records for the callback. toXml and parseParams move the array between values
 * and the document.
 */
#include "messages/subscription/MWIListArrivedMethod.h"

#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueStruct.h"

namespace {

// A member name paired with the MwiInfo field it fills, so writing and reading stay in step.
struct MwiMember {
    const char* name;
    int32_t MwiInfo::*field;
};

constexpr MwiMember kMembers[] = {
    {"Type", &MwiInfo::type},
    {"NewMsg", &MwiInfo::newMsg},
    {"OldMsg", &MwiInfo::oldMsg},
    {"NewUrgentMsg", &MwiInfo::newUrgentMsg},
    {"OldUrgentMsg", &MwiInfo::oldUrgentMsg},
};

}  // namespace

bool MWIListArrivedMethod::setParams(uint64_t id, const MwiInfoList& entries) {
    SetId(id);
    XmlRpcValueArray& array = MakeSlot(entries_);
    for (const MwiInfo& entry : entries) {
        auto counts = std::make_unique<XmlRpcValueStruct>();
        for (const MwiMember& member : kMembers) {
            counts->AddMember(member.name, std::make_unique<XmlRpcValueInt>(entry.*member.field));
        }
        array.Append(std::move(counts));
    }
    return true;
}

bool MWIListArrivedMethod::toXml(std::string& out) const {
    if (!id_ || !entries_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), entries_.get()});
}

bool MWIListArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(entries_) && params.End();
}

void MWIListArrivedMethod::execute(IRpcCallback& callback) {
    if (!id_ || !entries_) {
        return;
    }
    MwiInfoList entries;
    // Starts from the MwiInfo defaults, type 5 and every count -1. A first element with only
    // "NewMsg" 2 yields type 5, newMsg 2 and -1 for the rest.
    MwiInfo working;
    for (size_t i = 0; i < entries_->Size(); ++i) {
        const auto* counts = XmlRpcCast<XmlRpcValueStruct>(entries_->At(i));
        if (counts == nullptr) {
            continue;
        }
        for (const MwiMember& member : kMembers) {
            // A member of another type is skipped like a missing one, and the field keeps its
            // earlier value.
            if (const auto* value = counts->FindAs<XmlRpcValueInt>(member.name)) {
                working.*member.field = value->Get();
            }
        }
        entries.push_back(working);
    }
    // The callback runs even for an empty array, with an empty list.
    callback.OnMWIListArrived(GetId(), entries);
}
