/*
 * Carries the exchange's on/off switch for establishment notices, one boolean with no id. It is
 * set from an int, written and read as a single value, and reported when present.
 */
#include "messages/establishment/NotifyCallEstablishmentMethod.h"

#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool NotifyCallEstablishmentMethod::setParams(int on) {
    if (!on_) {
        on_ = std::make_unique<XmlRpcValueBool>();
    }
    // Only exactly 1 turns the switch on; any other value, including 2, turns it off.
    on_->Set(on == 1);
    return true;
}

bool NotifyCallEstablishmentMethod::toXml(std::string& out) const {
    if (!on_) {
        return false;
    }
    return WriteDocument(out, {on_.get()});
}

bool NotifyCallEstablishmentMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(on_) && params.End();
}

void NotifyCallEstablishmentMethod::execute(IRpcCallback& callback) {
    if (on_) {
        callback.OnNotifyCallEstablishment(on_->Get());
    }
}
