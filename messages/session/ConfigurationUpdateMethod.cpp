/*
 * Carries a configuration change made of id, text and number. SetParams fills all three, toXml
 * writes only when all are set, parseParams reads them in order and fails on a short document, and
 * execute reports them.
 */
#include "messages/session/ConfigurationUpdateMethod.h"

#include "messages/session/ConfigurationUpdateResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool ConfigurationUpdateMethod::SetParams(uint64_t id, const std::string& text, int number) {
    SetId(id);
    SetSlot(text_, text);
    SetSlot(number_, number);
    return true;
}

bool ConfigurationUpdateMethod::toXml(std::string& out) const {
    if (!id_ || !text_ || !number_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), text_.get(), number_.get()});
}

bool ConfigurationUpdateMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(text_) && params.Required(number_) &&
           params.End();
}

std::unique_ptr<XmlRpcResponseMethod> ConfigurationUpdateMethod::newResponse(bool fault) const {
    if (fault) {
        // A fault reply comes from the base class's MakeFault; otherwise a new
        // ConfigurationUpdateResponseMethod is returned.
        return MakeFault();
    }
    return std::make_unique<ConfigurationUpdateResponseMethod>();
}

void ConfigurationUpdateMethod::execute(IRpcCallback& callback) {
    // All three values must be present; a parse that stopped part way leaves later slots null, and
    // then nothing is reported.
    if (id_ && text_ && number_) {
        int number = number_->Get();
        callback.OnConfigurationUpdate(GetId(), text_->Get(), number);
    }
}
