/*
 * Holds two call-leg ids. The first sits in the shared id slot and the second is stored as decimal
 * text, which is turned back into a number for the callback. UnjoinCallsMethod reuses everything
 * here except execute.
 */
#include "messages/calls/JoinCallsMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool JoinCallsMethod::SetParams(uint64_t firstCallId, uint64_t secondCallId) {
    SetId(firstCallId);
    // The second id travels as a string, so 42 is stored as "42".
    SetSlot(secondCallId_, IdToString(secondCallId));
    return true;
}

bool JoinCallsMethod::toXml(std::string& out) const {
    if (!id_ || !secondCallId_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), secondCallId_.get()});
}

bool JoinCallsMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(secondCallId_) && params.End();
}

uint64_t JoinCallsMethod::SecondCallId() const {
    // A second id that was never set or read comes out as 0.
    return secondCallId_ ? IdFromString(secondCallId_->Get()) : 0;
}

void JoinCallsMethod::execute(IRpcCallback& callback) {
    if (HasSecondCallId()) {
        callback.OnJoinCalls(GetId(), SecondCallId());
    }
}
