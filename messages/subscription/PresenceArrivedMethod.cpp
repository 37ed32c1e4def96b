/*
 * Builds, writes, reads and dispatches a presence switch: an id and a boolean. Each step fails or
 * does nothing while either is unset.
 */
#include "messages/subscription/PresenceArrivedMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool PresenceArrivedMethod::setParams(uint64_t id, int number) {
    SetId(id);
    SetSlot(present_, number == 1);
    return true;
}

bool PresenceArrivedMethod::toXml(std::string& out) const {
    if (!id_ || !present_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), present_.get()});
}

bool PresenceArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(present_) && params.End();
}

void PresenceArrivedMethod::execute(IRpcCallback& callback) {
    // Nothing is called for a request that never read or set both values.
    if (id_ && present_) {
        callback.OnPresenceArrived(GetId(), present_->Get());
    }
}
