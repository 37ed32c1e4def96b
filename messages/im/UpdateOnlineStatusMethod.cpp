/*
 * Builds, writes, reads and dispatches "onlinestatusupdate". Its id, extension and status text are
 * written and read in that order.
 */
#include "messages/im/UpdateOnlineStatusMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool UpdateOnlineStatusMethod::SetParams(uint64_t id, const std::string& extension,
                                         const std::string& status) {
    SetId(id);
    SetSlot(extension_, extension);
    SetSlot(status_, status);
    return true;
}

bool UpdateOnlineStatusMethod::toXml(std::string& out) const {
    if (!id_ || !extension_ || !status_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), extension_.get(), status_.get()});
}

bool UpdateOnlineStatusMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(extension_) && params.Required(status_) &&
           params.End();
}

void UpdateOnlineStatusMethod::execute(IRpcCallback& callback) {
    // The callback is skipped unless all three values were set by SetParams or read by
    // parseParams.
    if (id_ && extension_ && status_) {
        callback.OnUpdateOnlineStatus(GetId(), extension_->Get(), status_->Get());
    }
}
