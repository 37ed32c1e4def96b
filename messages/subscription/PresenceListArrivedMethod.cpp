/*
 * Builds, writes, reads and dispatches the presence notice. setParams fills the id and the
 * presence struct, and toXml writes the struct before the id. parseParams reads them in that same
 * order and refuses any extra parameter. execute unpacks the struct's members for the callback.
 */
#include "messages/subscription/PresenceListArrivedMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueInt.h"
#include "xmlrpc/XmlRpcValueString.h"

bool PresenceListArrivedMethod::setParams(uint64_t id, bool dndPresent, int dnd, bool fwdPresent,
                                          int fwd, bool cwPresent, int cw, bool statusPresent,
                                          const std::string& status) {
    SetId(id);
    XmlRpcValueStruct& presence = MakeSlot(presence_);
    auto addSwitch = [&presence](bool present, const char* name, int value) {
        if (present) {
            // Any nonzero value is sent as 1, so fwd = 5 goes out as 1.
            presence.AddMember(name, std::make_unique<XmlRpcValueInt>(value != 0 ? 1 : 0));
        }
    };
    addSwitch(dndPresent, "DND", dnd);
    addSwitch(fwdPresent, "FWD", fwd);
    addSwitch(cwPresent, "CW", cw);
    if (statusPresent) {
        presence.AddMember("Status", std::make_unique<XmlRpcValueString>(status));
    }
    return true;
}

bool PresenceListArrivedMethod::toXml(std::string& out) const {
    // Both parts are needed, so a message whose params were never set writes nothing and returns
    // false.
    if (!id_ || !presence_) {
        return false;
    }
    return WriteDocument(out, {presence_.get(), id_.get()});
}

bool PresenceListArrivedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(presence_) && params.Required(id_) && params.End();
}

void PresenceListArrivedMethod::execute(IRpcCallback& callback) {
    if (!id_ || !presence_) {
        return;
    }
    // A missing member gives null and is reported as not present with value 0. For example, a
    // struct holding only DND = 1 gives (id, true, 1, false, 0, false, 0, false, "").
    const auto* dnd = presence_->FindAs<XmlRpcValueInt>("DND");
    const auto* fwd = presence_->FindAs<XmlRpcValueInt>("FWD");
    const auto* cw = presence_->FindAs<XmlRpcValueInt>("CW");
    const auto* status = presence_->FindAs<XmlRpcValueString>("Status");
    callback.OnPresenceListArrived(GetId(), dnd != nullptr, dnd ? dnd->Get() : 0, fwd != nullptr,
                                   fwd ? fwd->Get() : 0, cw != nullptr, cw ? cw->Get() : 0,
                                   status != nullptr, status ? status->Get() : std::string());
}
