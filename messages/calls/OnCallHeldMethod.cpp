/*
 * Carries the outcome of a hold request: a call id, a direction and a result. The ints given to
 * SetParams become booleans. Writing and reading keep the id, then the direction, then the result,
 * and execute reports all three.
 */
#include "messages/calls/OnCallHeldMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool OnCallHeldMethod::SetParams(uint64_t callId, int direction, int result) {
    SetId(callId);
    // Both ints are tested for nonzero, so direction 1 is a hold and 0 a take-back, and a result
    // of 5 still reads as true.
    SetSlot(direction_, direction != 0);
    SetSlot(result_, result != 0);
    return true;
}

bool OnCallHeldMethod::toXml(std::string& out) const {
    if (!id_ || !direction_ || !result_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), direction_.get(), result_.get()});
}

bool OnCallHeldMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(direction_) && params.Required(result_) &&
           params.End();
}

void OnCallHeldMethod::execute(IRpcCallback& callback) {
    // If any one of the three values is missing, the callback is not called.
    if (id_ && direction_ && result_) {
        callback.OnCallHeld(GetId(), direction_->Get(), result_->Get());
    }
}
