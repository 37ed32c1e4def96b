/*
 * Carries an incoming instant message as a struct of six strings followed by the id. toXml and
 * parseParams both keep this struct-then-id order. SetParams formats the contact and recipient
 * into text. execute parses that text back into PartyInfo values and hands the message to the
 * callback.
 */
#include "messages/im/IMArrivedMethod.h"

#include "base/SIPAddress.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueString.h"

bool IMArrivedMethod::SetParams(uint64_t id, uint32_t kind, const std::string& from,
                                const PartyInfo& contact, const PartyInfo& recipient,
                                const MsgContent& content) {
    SetId(id);
    std::string contactText;
    // Unlike the recipient, the contact is formatted by FormatAs using the caller's kind.
    contact.FormatAs(contactText, kind);
    std::string to;
    // A recipient with a host becomes a full SIP address built from its display name, number, host
    // and remainder. Without a host it is just its number after "tel:", so number 200 gives
    // "tel:200".
    if (!recipient.host.empty()) {
        MergeSIPAddressEx(to, recipient.displayName, recipient.number, recipient.host,
                          recipient.sipRemainder);
    } else {
        to = "tel:" + recipient.number;
    }
    XmlRpcValueStruct& message = MakeSlot(message_);
    message.AddMember("From", std::make_unique<XmlRpcValueString>(from));
    message.AddMember("Contact", std::make_unique<XmlRpcValueString>(contactText));
    message.AddMember("To", std::make_unique<XmlRpcValueString>(to));
    message.AddMember("MsgType", std::make_unique<XmlRpcValueString>(content.type));
    message.AddMember("MsgSubType", std::make_unique<XmlRpcValueString>(content.subType));
    message.AddMember("MsgBody", std::make_unique<XmlRpcValueString>(content.body));
    return true;
}

bool IMArrivedMethod::toXml(std::string& out) const {
    if (!id_ || !message_) {
        return false;
    }
    return WriteDocument(out, {message_.get(), id_.get()});
}

bool IMArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(message_) && params.Required(id_) && params.End();
}

void IMArrivedMethod::execute(IRpcCallback& callback) {
    if (!message_) {
        return;
    }
    const auto* from = message_->FindAs<XmlRpcValueString>("From");
    const auto* contactText = message_->FindAs<XmlRpcValueString>("Contact");
    const auto* to = message_->FindAs<XmlRpcValueString>("To");
    const auto* type = message_->FindAs<XmlRpcValueString>("MsgType");
    const auto* subType = message_->FindAs<XmlRpcValueString>("MsgSubType");
    const auto* body = message_->FindAs<XmlRpcValueString>("MsgBody");
    if (!from || !contactText || !to || !type || !subType || !body) {
        return;
    }
    // A party that cannot be read reaches the console empty, so that the exchange hears the
    // message was not taken instead of hearing nothing about it.
    PartyInfo contact;
    // An empty "Contact" stays a default PartyInfo without parsing. A non-empty one that fails to
    // parse is reset to empty, and the message is still delivered.
    if (!contactText->Get().empty() && !contact.Parse(contactText->Get())) {
        contact.Reset();
    }
    PartyInfo recipient;
    // "To" is always parsed. A failure resets the recipient to empty but still reaches the
    // callback.
    if (!recipient.Parse(to->Get())) {
        recipient.Reset();
    }
    MsgContent content{type->Get(), subType->Get(), body->Get()};
    callback.OnIMArrived(GetId(), from->Get(), contact, recipient, content);
}
