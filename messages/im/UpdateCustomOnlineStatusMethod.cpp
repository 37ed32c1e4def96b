/*
 * Builds, writes, reads and dispatches "updatecustomps" with four parameters in a fixed order: id,
 * extension, status text and note. SetParams fills every slot, and parseParams reads them in the
 * same order. execute forwards them only when all four are present.
 */
#include "messages/im/UpdateCustomOnlineStatusMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool UpdateCustomOnlineStatusMethod::SetParams(uint64_t id, const std::string& extension,
                                               const std::string& status, const std::string& note) {
    SetId(id);
    SetSlot(extension_, extension);
    SetSlot(status_, status);
    SetSlot(note_, note);
    return true;
}

bool UpdateCustomOnlineStatusMethod::toXml(std::string& out) const {
    // A method that was neither filled by SetParams nor parsed produces no document.
    if (!id_ || !extension_ || !status_ || !note_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), extension_.get(), status_.get(), note_.get()});
}

bool UpdateCustomOnlineStatusMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(extension_) && params.Required(status_) &&
           params.Required(note_) && params.End();
}

void UpdateCustomOnlineStatusMethod::execute(IRpcCallback& callback) {
    if (id_ && extension_ && status_ && note_) {
        callback.OnUpdateCustomOnlineStatus(GetId(), extension_->Get(), status_->Get(),
                                            note_->Get());
    }
}
