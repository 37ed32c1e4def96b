/*
 * Holds the sign-in result and its text. setParams fills both for writing, parseParams reads the
 * boolean then the text, and the header getters read them back.
 */
#include "messages/session/AuthenticateResponseMethod.h"

#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool AuthenticateResponseMethod::setParams(bool result, const std::string& text) {
    SetSlot(result_, result);
    SetSlot(text_, text);
    return true;
}

bool AuthenticateResponseMethod::toXml(std::string& out) const {
    if (!result_ || !text_) {
        return false;
    }
    return WriteDocument(out, {result_.get(), text_.get()});
}

bool AuthenticateResponseMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(result_) && params.Required(text_);
}
