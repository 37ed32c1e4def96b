/*
 * Builds, writes, reads and dispatches the request for the speed-dial file. SetParams or
 * parseParams fill the id, flag and size. toXml writes them in that order and execute passes them
 * to the callback; each fails or does nothing while any of the three is unset.
 */
#include "messages/session/TransferGlobalSpeedDialMethod.h"

#include "messages/session/GlobalSpeedDialResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "protocol/WireLimits.h"
#include "xmlrpc/ParamReader.h"

bool TransferGlobalSpeedDialMethod::SetParams(uint64_t id, int flag, int size) {
    if (!IsValidTransferSize(size)) {
        return false;
    }
    SetId(id);
    SetSlot(flag_, flag != 0);
    SetSlot(size_, size);
    return true;
}

bool TransferGlobalSpeedDialMethod::toXml(std::string& out) const {
    if (!id_ || !flag_ || !size_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), flag_.get(), size_.get()});
}

bool TransferGlobalSpeedDialMethod::parseParams(XMLNavigator& nav) {
    // Parameters are taken in wire order and End rejects extra ones. The size bound is checked
    // only after all three have read.
    ParamReader params(nav);
    return params.Required(id_) && params.Required(flag_) && params.Required(size_) &&
           params.End() && IsValidTransferSize(size_->Get());
}

// A fault gets the generic fault object; otherwise a fresh object reads the answer.
std::unique_ptr<XmlRpcResponseMethod> TransferGlobalSpeedDialMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<GlobalSpeedDialResponseMethod>();
}

void TransferGlobalSpeedDialMethod::execute(IRpcCallback& callback) {
    if (id_ && flag_ && size_) {
        int size = size_->Get();
        callback.OnTransferGlobalSpeedDial(GetId(), flag_->Get(), size);
    }
}
