/*
 * Carries a delivery report: id, a taken boolean and an optional refusal reason. parseParams
 * accepts the reason as missing. execute reports 0 in its place when it is absent or when the
 * message was taken.
 */
#include "messages/im/ResponseIMMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool ResponseIMMethod::SetParams(uint64_t id, int flag, int code) {
    SetId(id);
    SetSlot(taken_, flag == 1);
    if (flag == 0) {
        SetSlot(code_, code);
    } else {
        // Any flag but 0 clears the reason. So flag 2 sends false with no reason, and a reason
        // from an earlier call is not written.
        code_.reset();
    }
    return true;
}

bool ResponseIMMethod::toXml(std::string& out) const {
    if (!id_ || !taken_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), taken_.get(), code_.get()});
}

bool ResponseIMMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(taken_) && params.Optional(code_) &&
           params.End();
}

void ResponseIMMethod::execute(IRpcCallback& callback) {
    if (!taken_) {
        return;
    }
    if (taken_->Get()) {
        callback.OnResponseIM(GetId(), 1, 0);
    } else {
        callback.OnResponseIM(GetId(), 0, code_ ? code_->Get() : 0);
    }
}
