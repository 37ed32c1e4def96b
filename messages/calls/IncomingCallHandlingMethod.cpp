/*
 * Carries a client's announcement of incoming-call handling, a text and a switch with no id.
 * SetParams fills both, writing and reading keep the text before the switch, and execute reports
 * them.
 */
#include "messages/calls/IncomingCallHandlingMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool IncomingCallHandlingMethod::setParams(const std::string& text, int on) {
    SetSlot(text_, text);
    // Only exactly 1 turns the switch on; 2 or -1 give false, unlike a nonzero test.
    SetSlot(on_, on == 1);
    return true;
}

bool IncomingCallHandlingMethod::toXml(std::string& out) const {
    if (!text_ || !on_) {
        return false;
    }
    return WriteDocument(out, {text_.get(), on_.get()});
}

bool IncomingCallHandlingMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(text_) && params.Required(on_) && params.End();
}

void IncomingCallHandlingMethod::execute(IRpcCallback& callback) {
    if (text_ && on_) {
        callback.OnIncomingCallHandling(text_->Get(), on_->Get());
    }
}
