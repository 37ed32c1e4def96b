/*
 * Carries the mailbox list as an id plus an array with one struct per message. SetParams turns
 * each VoiceMailInfo into a seven-member struct, and toXml writes the id, then the array.
 * parseParams reads them back in that order. execute rebuilds a record from each struct element
 * through ReadMessage and passes the list to the callback.
 */
#include "messages/files/VMListArrivedMethod.h"

#include "protocol/WireLimits.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"
#include "xmlrpc/XmlRpcValueStruct.h"

namespace {

const XmlRpcValueInt* IntMember(const XmlRpcValueStruct& s, const char* name) {
    return s.FindAs<XmlRpcValueInt>(name);
}

// A member is read only when it is present with the expected type; otherwise the field keeps its
// default. "State" and "Type" keep only their low 8 bits, so 0x1234 becomes 0x34. A "Size" outside
// the transfer bounds, such as -5, leaves size at 0.
VoiceMailInfo ReadMessage(const XmlRpcValueStruct& s) {
    VoiceMailInfo info;
    if (const auto* v = IntMember(s, "MsgID")) {
        info.msgId = v->Get();
    }
    if (const auto* v = IntMember(s, "State")) {
        info.state = static_cast<uint32_t>(v->Get()) & 0xffu;
    }
    if (const auto* v = IntMember(s, "Type")) {
        info.type = static_cast<uint8_t>(static_cast<uint32_t>(v->Get()) & 0xffu);
    }
    if (const auto* v = IntMember(s, "Duration")) {
        info.duration = v->Get();
    }
    if (const auto* v = IntMember(s, "StartTime")) {
        info.startTime = v->Get();
    }
    if (const auto* v = IntMember(s, "Size"); v != nullptr && IsValidTransferSize(v->Get())) {
        info.size = v->Get();
    }
    if (const auto* v = s.FindAs<XmlRpcValueString>("Owner")) {
        info.owner = v->Get();
    }
    return info;
}

}  // namespace

bool VMListArrivedMethod::SetParams(uint64_t id, const VoiceMailInfoList& messages) {
    SetId(id);
    // The array is created only once, so a second SetParams call appends to the existing messages
    // instead of replacing them.
    if (!messages_) {
        messages_ = std::make_unique<XmlRpcValueArray>();
    }
    for (const VoiceMailInfo& info : messages) {
        auto s = std::make_unique<XmlRpcValueStruct>();
        s->AddMember("MsgID", std::make_unique<XmlRpcValueInt>(info.msgId));
        s->AddMember("Type", std::make_unique<XmlRpcValueInt>(info.type));
        s->AddMember("State", std::make_unique<XmlRpcValueInt>(static_cast<int32_t>(info.state)));
        // StartTime is cast to int32_t, so only its low 32 bits are sent. The extra field is not
        // written at all.
        s->AddMember("StartTime",
                     std::make_unique<XmlRpcValueInt>(static_cast<int32_t>(info.startTime)));
        s->AddMember("Duration", std::make_unique<XmlRpcValueInt>(info.duration));
        s->AddMember("Size", std::make_unique<XmlRpcValueInt>(info.size));
        s->AddMember("Owner", std::make_unique<XmlRpcValueString>(info.owner));
        messages_->Append(std::move(s));
    }
    return true;
}

bool VMListArrivedMethod::toXml(std::string& out) const {
    if (!id_ || !messages_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), messages_.get()});
}

bool VMListArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(messages_) && params.End();
}

void VMListArrivedMethod::execute(IRpcCallback& callback) {
    if (!id_ || !messages_) {
        return;
    }
    VoiceMailInfoList messages;
    for (size_t i = 0; i < messages_->Size(); ++i) {
        // Elements that are not structs are skipped, so the list can be shorter than the array.
        if (const auto* s = XmlRpcCast<XmlRpcValueStruct>(messages_->At(i))) {
            messages.push_back(ReadMessage(*s));
        }
    }
    callback.OnVMListArrived(GetId(), messages);
}
