/*
 * Builds, writes, reads and acts on the exchange's call offer, which is a struct of string members
 * followed by the id. setParams fills the struct for sending and toXml writes it with the id. For
 * a received call, parseParams reads both, and execute turns the struct back into parties and
 * hands them to the callback.
 */
#include "messages/calls/CallArrivedMethod.h"

#include "messages/calls/CallArrivedResponseMethod.h"
#include "protocol/AddressText.h"
#include "protocol/ArrivedParty.h"
#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueString.h"

bool CallArrivedMethod::setParams(uint64_t id, int kind, const std::string& extension,
                                  const PartyInfo& caller, const PartyInfo& called,
                                  uint64_t origCallId, const std::string& callGuid) {
    SetId(id);
    // A later setParams call reuses the struct already held.
    if (!offer_) {
        offer_ = std::make_unique<XmlRpcValueStruct>();
    }
    std::string from;
    caller.FormatAs(from, static_cast<uint32_t>(kind));
    offer_->AddMember("Ext", std::make_unique<XmlRpcValueString>(extension));
    offer_->AddMember("From", std::make_unique<XmlRpcValueString>(from));
    offer_->AddMember("To", std::make_unique<XmlRpcValueString>(SipOrTelAddressText(called)));
    // Contact repeats the formatted caller text.
    offer_->AddMember("Contact", std::make_unique<XmlRpcValueString>(from));
    // Zero means no original call, so the member is left out; execute reads a missing member back
    // as 0.
    if (origCallId != 0) {
        offer_->AddMember("OrigCallID",
                          std::make_unique<XmlRpcValueString>(IdToString(origCallId)));
    }
    if (!callGuid.empty()) {
        offer_->AddMember("CallGUID", std::make_unique<XmlRpcValueString>(callGuid));
    }
    return true;
}

bool CallArrivedMethod::toXml(std::string& out) const {
    // Nothing is written until both the offer and the id are set, by setParams or by parseParams.
    if (!offer_ || !id_) {
        return false;
    }
    return WriteDocument(out, {offer_.get(), id_.get()});
}

bool CallArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // The call must hold exactly two parameters, the struct and then the id. An extra parameter
    // makes End fail, and the call is then treated as unsupported.
    return params.Required(offer_) && params.Required(id_) && params.End();
}

std::unique_ptr<XmlRpcResponseMethod> CallArrivedMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<CallArrivedResponseMethod>();
}

void CallArrivedMethod::execute(IRpcCallback& callback) {
    if (!offer_) {
        return;
    }
    const auto* fromText = offer_->FindAs<XmlRpcValueString>("From");
    const auto* toText = offer_->FindAs<XmlRpcValueString>("To");
    // If From or To cannot be found as a string, the offer is dropped and no callback is made.
    if (!fromText || !toText) {
        return;
    }
    PartyInfo from;
    PartyInfo to;
    // Each party is parsed with this method and its member name passed along; if either fails,
    // execute stops without a callback.
    if (!ParseArrivedParty(from, fromText->Get(), *this, "From") ||
        !ParseArrivedParty(to, toText->Get(), *this, "To")) {
        return;
    }
    const auto* origCallId = offer_->FindAs<XmlRpcValueString>("OrigCallID");
    const auto* callGuid = offer_->FindAs<XmlRpcValueString>("CallGUID");
    // Ext is passed as the raw value, possibly null, while a missing OrigCallID becomes 0 and a
    // missing CallGUID an empty string.
    callback.OnCallArrived(GetId(), from, to, origCallId ? IdFromString(origCallId->Get()) : 0,
                           offer_->Find("Ext"), callGuid ? callGuid->Get() : std::string());
}
