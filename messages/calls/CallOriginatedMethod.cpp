/*
 * Carries the origination notice as a struct followed by the id. SetParams formats caller and
 * called into address texts, and toXml and parseParams keep the struct-then-id order.
 * ReadOrigination, shared with the Ex subclass, turns the four members back into parties before
 * execute reports them.
 */
#include "messages/calls/CallOriginatedMethod.h"

#include "messages/calls/CallOriginatedResponseMethod.h"
#include "protocol/AddressText.h"
#include "protocol/ArrivedParty.h"
#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueString.h"

bool CallOriginatedMethod::SetParams(uint64_t id, int kind, const std::string& extension,
                                     const PartyInfo& caller, const PartyInfo& called,
                                     const std::string& pattern) {
    SetId(id);
    // An existing struct is kept and added to rather than replaced.
    if (!call_) {
        call_ = std::make_unique<XmlRpcValueStruct>();
    }
    call_->AddMember("Ext", std::make_unique<XmlRpcValueString>(extension));
    call_->AddMember("From", std::make_unique<XmlRpcValueString>(SipOrTelAddressText(caller)));
    call_->AddMember("To", std::make_unique<XmlRpcValueString>(AddressTextByKind(called, kind)));
    call_->AddMember("Pattern", std::make_unique<XmlRpcValueString>(pattern));
    return true;
}

bool CallOriginatedMethod::toXml(std::string& out) const {
    if (!call_ || !id_) {
        return false;
    }
    // Struct before id, the same order parseParams expects.
    return WriteDocument(out, {call_.get(), id_.get()});
}

bool CallOriginatedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(call_) && params.Required(id_) && params.End();
}

std::unique_ptr<XmlRpcResponseMethod> CallOriginatedMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<CallOriginatedResponseMethod>();
}

// Each check returns early, so the record may be partly filled when the result is false; callers
// must ignore it then.
bool CallOriginatedMethod::ReadOrigination(Origination& o) const {
    if (!call_) {
        return false;
    }
    const auto* extension = call_->FindAs<XmlRpcValueString>("Ext");
    if (!extension) {
        return false;
    }
    o.extension = extension->Get();
    const auto* from = call_->FindAs<XmlRpcValueString>("From");
    if (!from || !ParseArrivedParty(o.caller, from->Get(), *this, "From")) {
        return false;
    }
    const auto* to = call_->FindAs<XmlRpcValueString>("To");
    if (!to || !ParseArrivedParty(o.called, to->Get(), *this, "To")) {
        return false;
    }
    const auto* pattern = call_->FindAs<XmlRpcValueString>("Pattern");
    if (!pattern) {
        return false;
    }
    o.pattern = pattern->Get();
    return true;
}

void CallOriginatedMethod::execute(IRpcCallback& callback) {
    Origination o;
    // A struct that fails any check is dropped without a callback.
    if (ReadOrigination(o)) {
        callback.OnCallOriginated(GetId(), o.extension, o.caller, o.called, o.pattern);
    }
}
