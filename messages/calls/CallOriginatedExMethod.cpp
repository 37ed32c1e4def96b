/*
 * Extends the origination notice with the dialled number. SetParams reuses the base to fill the
 * struct and then adds "DialedNumber", and newResponse hands out the answer type that can
 * redirect. execute reuses the base's ReadOrigination before checking the extra member.
 */
#include "messages/calls/CallOriginatedExMethod.h"

#include "messages/calls/CallOriginatedExResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "xmlrpc/XmlRpcValueString.h"

bool CallOriginatedExMethod::SetParams(uint64_t id, int kind, const std::string& extension,
                                       const PartyInfo& caller, const PartyInfo& called,
                                       const std::string& pattern,
                                       const std::string& dialedNumber) {
    CallOriginatedMethod::SetParams(id, kind, extension, caller, called, pattern);
    // call_ was created by the base SetParams just above, so it is not null here.
    call_->AddMember("DialedNumber", std::make_unique<XmlRpcValueString>(dialedNumber));
    return true;
}

std::unique_ptr<XmlRpcResponseMethod> CallOriginatedExMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<CallOriginatedExResponseMethod>();
}

void CallOriginatedExMethod::execute(IRpcCallback& callback) {
    Origination o;
    if (!ReadOrigination(o)) {
        return;
    }
    const auto* dialed = call_->FindAs<XmlRpcValueString>("DialedNumber");
    // Without a string "DialedNumber" nothing is reported, even when the other members are valid.
    if (dialed) {
        callback.OnCallOriginatedEx(GetId(), o.extension, o.caller, o.called, o.pattern,
                                    dialed->Get());
    }
}
