/*
 * Builds and reports the request to create a call leg. SetParams fills the required and optional
 * slots, toXml drops empty optional texts through NonEmpty, and parseParams reads the ten
 * positions in order. execute unpacks them with TextOf defaults, but the callback's argument order
 * differs from the wire order: text 7 is passed last.
 */
#include "messages/calls/CreateCallMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

namespace {

// Optional texts are written only when they hold something.
const XmlRpcValue* NonEmpty(const std::unique_ptr<XmlRpcValueString>& text) {
    return text && !text->Get().empty() ? text.get() : nullptr;
}

std::string TextOf(const std::unique_ptr<XmlRpcValueString>& text) {
    return text ? text->Get() : std::string();
}

}  // namespace

bool CreateCallMethod::SetParams(uint64_t callId, const std::string& originator,
                                 const PartyInfo& destination, const std::string& callerName,
                                 const std::string& callerNumber, int serviceType,
                                 const std::string& furtherText) {
    SetId(callId);
    std::string address;
    // SetId has already run, so the id is set even when this returns false.
    if (!destination.Format(address)) {
        return false;
    }
    SetSlot(originator_, originator);
    SetSlot(destination_, address);
    SetSlot(callerName_, callerName);
    SetSlot(callerNumber_, callerNumber);
    // Position 6 must be present whenever 7 is, since a reader takes positions in order; so a
    // further text forces the service type out even when it is 0.
    if (serviceType != 0 || !furtherText.empty()) {
        SetSlot(serviceType_, serviceType);
    }
    if (!furtherText.empty()) {
        SetSlot(text7_, furtherText);
    }
    return true;
}

bool CreateCallMethod::toXml(std::string& out) const {
    if (!id_ || !originator_ || !destination_) {
        return false;
    }
    // serviceType_ and text7_ are written as they stand, while number8_ is set only by parseParams
    // here, so it appears only after a parse.
    return WriteDocument(out, {id_.get(), originator_.get(), destination_.get(),
                               NonEmpty(callerName_), NonEmpty(callerNumber_), serviceType_.get(),
                               text7_.get(), number8_.get(), NonEmpty(text9_), NonEmpty(text10_)});
}

bool CreateCallMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(originator_) && params.Required(destination_) &&
           params.Optional(callerName_) && params.Optional(callerNumber_) &&
           params.Optional(serviceType_) && params.Optional(text7_) && params.Optional(number8_) &&
           params.Optional(text9_) && params.Optional(text10_) && params.End();
}

void CreateCallMethod::execute(IRpcCallback& callback) {
    int number8 = 0;
    if (!originator_ || !destination_) {
        callback.OnCreateCall(GetId(), std::string(), PartyInfo(), std::string(), std::string(), 0,
                              number8, std::string(), std::string(), std::string());
        return;
    }
    PartyInfo destination;
    // A destination that fails to parse drops every optional field too, not only the address.
    if (!destination.Parse(destination_->Get())) {
        callback.OnCreateCall(GetId(), originator_->Get(), PartyInfo(), std::string(),
                              std::string(), 0, number8, std::string(), std::string(),
                              std::string());
        return;
    }
    // number8 is read only on the full path; both early calls pass 0.
    number8 = number8_ ? number8_->Get() : 0;
    callback.OnCreateCall(GetId(), originator_->Get(), destination, TextOf(callerName_),
                          TextOf(callerNumber_), serviceType_ ? serviceType_->Get() : 0, number8,
                          TextOf(text9_), TextOf(text10_), TextOf(text7_));
}
