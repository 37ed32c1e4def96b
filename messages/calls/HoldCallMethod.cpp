/*
 * Carries a request to hold or take back one call. SetParams turns the int flag into the boolean.
 * Writing and reading keep the id before the flag, and execute reports both.
 */
#include "messages/calls/HoldCallMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool HoldCallMethod::SetParams(uint64_t callId, int flag) {
    SetId(callId);
    // Any nonzero flag means hold, so 1 and 2 both give true; only 0 takes the call back.
    SetSlot(hold_, flag != 0);
    return true;
}

bool HoldCallMethod::toXml(std::string& out) const {
    if (!id_ || !hold_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), hold_.get()});
}

bool HoldCallMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(hold_) && params.End();
}

void HoldCallMethod::execute(IRpcCallback& callback) {
    if (id_ && hold_) {
        callback.OnHoldCall(GetId(), hold_->Get());
    }
}
