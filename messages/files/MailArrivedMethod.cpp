/*
 * Carries a new voice-mail notice as an id plus one struct. setParams formats the sender and time
 * into that struct, and toXml writes the id, then the struct. parseParams reads them back in that
 * order. execute pulls the four members out by name and type, reparses the sender and calls back
 * only when every step succeeds.
 */
#include "messages/files/MailArrivedMethod.h"

#include "protocol/ArrivedParty.h"
#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueDateTime.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

namespace {

// Converts seconds to local calendar text, or to an empty string when localtime_r fails. strftime
// returns 0 when the text would not fit in 64 bytes, which also yields an empty string.
std::string LocalTimeText(time_t time) {
    struct tm local {};
    if (localtime_r(&time, &local) == nullptr) {
        return {};
    }
    char text[64];
    size_t length = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

}  // namespace

bool MailArrivedMethod::setParams(uint64_t id, const PartyInfo& sender, time_t time, int duration,
                                  int mailId) {
    std::string from;
    // The sender is formatted before anything is stored, so a failure leaves the id and struct as
    // they were.
    if (!sender.Format(from)) {
        return false;
    }
    SetId(id);
    // Each call replaces any earlier struct instead of adding members to it.
    mail_ = std::make_unique<XmlRpcValueStruct>();
    mail_->AddMember("From", std::make_unique<XmlRpcValueString>(std::move(from)));
    mail_->AddMember("Time", std::make_unique<XmlRpcValueDateTime>(LocalTimeText(time)));
    mail_->AddMember("Duration", std::make_unique<XmlRpcValueInt>(duration));
    mail_->AddMember("MailID", std::make_unique<XmlRpcValueInt>(mailId));
    return true;
}

bool MailArrivedMethod::toXml(std::string& out) const {
    if (!id_ || !mail_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), mail_.get()});
}

bool MailArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(mail_) && params.End();
}

void MailArrivedMethod::execute(IRpcCallback& callback) {
    if (!id_ || !mail_) {
        return;
    }
    const auto* from = mail_->FindAs<XmlRpcValueString>("From");
    const auto* time = mail_->FindAs<XmlRpcValueDateTime>("Time");
    const auto* duration = mail_->FindAs<XmlRpcValueInt>("Duration");
    const auto* mailId = mail_->FindAs<XmlRpcValueInt>("MailID");
    if (!from || !time || !duration || !mailId) {
        return;
    }
    PartyInfo sender;
    // A sender text that does not parse drops the notice without a callback.
    if (!ParseArrivedParty(sender, from->Get(), *this, "From")) {
        return;
    }
    callback.OnMailArrived(GetId(), sender, time->Get(), duration->Get(), mailId->Get());
}
