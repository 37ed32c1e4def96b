/*
 * Carries an outgoing instant message as a struct followed by the id, in the same struct-then-id
 * order in toXml and parseParams. SetParams formats the recipient and adds "DisplayName" and
 * "UserName" only when they are non-empty. execute reads the struct back leniently: whenever the
 * struct is present it calls back, passing empty values for whatever cannot be read.
 */
#include "messages/im/SendIMMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueString.h"

bool SendIMMethod::SetParams(uint64_t id, const std::string& from, const PartyInfo& recipient,
                             const std::string& displayName, const std::string& userName,
                             const MsgContent& content) {
    // The id is set before the recipient is formatted, so a false return still leaves the new id
    // in place.
    SetId(id);
    std::string to;
    if (!recipient.Format(to)) {
        return false;
    }
    XmlRpcValueStruct& message = MakeSlot(message_);
    message.AddMember("From", std::make_unique<XmlRpcValueString>(from));
    message.AddMember("To", std::make_unique<XmlRpcValueString>(to));
    if (!displayName.empty()) {
        message.AddMember("DisplayName", std::make_unique<XmlRpcValueString>(displayName));
    }
    if (!userName.empty()) {
        message.AddMember("UserName", std::make_unique<XmlRpcValueString>(userName));
    }
    message.AddMember("MsgType", std::make_unique<XmlRpcValueString>(content.type));
    message.AddMember("MsgSubType", std::make_unique<XmlRpcValueString>(content.subType));
    message.AddMember("MsgBody", std::make_unique<XmlRpcValueString>(content.body));
    return true;
}

bool SendIMMethod::toXml(std::string& out) const {
    if (!id_ || !message_) {
        return false;
    }
    return WriteDocument(out, {message_.get(), id_.get()});
}

bool SendIMMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(message_) && params.Required(id_) && params.End();
}

void SendIMMethod::execute(IRpcCallback& callback) {
    if (!message_) {
        return;
    }
    // The fourth callback argument is 0 on every path.
    int zero = 0;
    const auto* from = message_->FindAs<XmlRpcValueString>("From");
    if (from == nullptr) {
        // Without a "From" string the callback still runs, with every other argument empty.
        callback.OnSendIM(GetId(), std::string(), PartyInfo(), zero, PartyInfo(), MsgContent());
        return;
    }
    PartyInfo recipient;
    const auto* to = message_->FindAs<XmlRpcValueString>("To");
    // A missing or unparsable "To" passes only the From text, with empty parties and content.
    if (to == nullptr || !recipient.Parse(to->Get())) {
        callback.OnSendIM(GetId(), from->Get(), PartyInfo(), zero, PartyInfo(), MsgContent());
        return;
    }
    PartyInfo sender;
    // "DisplayName" and "UserName" are optional, so the sender keeps empty fields when they were
    // not sent; "UserName" fills the number.
    if (const auto* displayName = message_->FindAs<XmlRpcValueString>("DisplayName")) {
        sender.displayName = displayName->Get();
    }
    if (const auto* userName = message_->FindAs<XmlRpcValueString>("UserName")) {
        sender.number = userName->Get();
    }
    MsgContent content;
    // Content members that are missing stay empty strings.
    if (const auto* type = message_->FindAs<XmlRpcValueString>("MsgType")) {
        content.type = type->Get();
    }
    if (const auto* subType = message_->FindAs<XmlRpcValueString>("MsgSubType")) {
        content.subType = subType->Get();
    }
    if (const auto* body = message_->FindAs<XmlRpcValueString>("MsgBody")) {
        content.body = body->Get();
    }
    callback.OnSendIM(GetId(), from->Get(), sender, zero, recipient, content);
}
