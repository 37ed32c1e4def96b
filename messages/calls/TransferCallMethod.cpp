/*
 * Carries a transfer request: a call id, a target address and an optional text. SetParams formats
 * the target party into an address string. Reading accepts the text as an optional third value,
 * and execute parses the address back into a party for the callback.
 */
#include "messages/calls/TransferCallMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool TransferCallMethod::SetParams(uint64_t callId, const PartyInfo& target,
                                   const std::string& text) {
    std::string address;
    // This returns before SetId, so a target that cannot be formatted leaves the object unchanged.
    if (!target.Format(address)) {
        return false;
    }
    SetId(callId);
    SetSlot(target_, address);
    // With an empty text the text slot stays unset and only two parameters are written.
    if (!text.empty()) {
        SetSlot(text_, text);
    }
    return true;
}

bool TransferCallMethod::toXml(std::string& out) const {
    if (!id_ || !target_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), target_.get(), text_.get()});
}

bool TransferCallMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // The text may be absent, but if present it must come after the target.
    return params.Required(id_) && params.Required(target_) && params.Optional(text_) &&
           params.End();
}

void TransferCallMethod::execute(IRpcCallback& callback) {
    PartyInfo target;
    // The target text is parsed afresh on each execute; the text is passed only when the parse
    // succeeds.
    if (target_ && target.Parse(target_->Get())) {
        callback.OnTransferCall(GetId(), target, text_ ? text_->Get() : std::string());
        return;
    }
    // A missing or unparsable target still calls back, with an empty party and an empty text.
    callback.OnTransferCall(GetId(), PartyInfo(), std::string());
}
