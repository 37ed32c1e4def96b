/*
 * Holds the reply to an extension request, a boolean and a text. setParams fills both, toXml
 * writes them only together, parseParams reads them in that order, and execute reports them.
 */
#include "messages/session/GetExtensionResponseMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool GetExtensionResponseMethod::setParams(bool result, const std::string& text) {
    SetSlot(result_, result);
    SetSlot(text_, text);
    return true;
}

bool GetExtensionResponseMethod::toXml(std::string& out) const {
    if (!result_ || !text_) {
        return false;
    }
    return WriteDocument(out, {result_.get(), text_.get()});
}

bool GetExtensionResponseMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(result_) && params.Required(text_);
}

void GetExtensionResponseMethod::execute(IRpcCallback& callback) {
    // Both values are needed, so a reply cut short after the boolean is not reported.
    if (result_ && text_) {
        callback.OnGetExtensionResponse(result_->Get(), text_->Get());
    }
}
