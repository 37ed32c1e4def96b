/*
 * Carries a sound request for a call id. SetParams fills it for sending, parseParams fills it from
 * a received document, and execute hands name, count and switch to OnPlayMessage with defaults for
 * what is missing.
 */
#include "messages/media/PlayMessageMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool PlayMessageMethod::SetParams(uint64_t callId, const std::string& fileName, int count,
                                  int flag) {
    SetId(callId);
    SetSlot(fileName_, fileName);
    SetSlot(count_, count);
    // A 0 switch leaves flag_ as it was, so on a fresh object its pointer stays null.
    if (flag != 0) {
        SetSlot(flag_, flag);
    }
    return true;
}

bool PlayMessageMethod::toXml(std::string& out) const {
    // Only id and name are checked; the count_ and flag_ pointers given to WriteDocument may be
    // null.
    if (!id_ || !fileName_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), fileName_.get(), count_.get(), flag_.get()});
}

bool PlayMessageMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(fileName_) && params.OptionalLenient(count_) &&
           params.OptionalLenient(flag_) && params.End();
}

void PlayMessageMethod::execute(IRpcCallback& callback) {
    if (!fileName_) {
        return;
    }
    // A missing count becomes -1 and a missing switch false, so a document with only id and name
    // plays with (-1, false).
    callback.OnPlayMessage(GetId(), fileName_->Get(), count_ ? count_->Get() : -1,
                           flag_ && flag_->Get() != 0);
}
