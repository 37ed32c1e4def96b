/*
 * Builds, writes, reads and dispatches the request for the presence-status file. SetParams or
 * parseParams fill the id and size. toXml writes them in that order and execute passes them to the
 * callback; both fail or do nothing while either is unset.
 */
#include "messages/session/TransferPrsListMethod.h"

#include "messages/session/TransferPrsListResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "protocol/WireLimits.h"
#include "xmlrpc/ParamReader.h"

bool TransferPrsListMethod::SetParams(uint64_t id, int size) {
    if (!IsValidTransferSize(size)) {
        return false;
    }
    SetId(id);
    SetSlot(size_, size);
    return true;
}

bool TransferPrsListMethod::toXml(std::string& out) const {
    if (!id_ || !size_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), size_.get()});
}

bool TransferPrsListMethod::parseParams(XMLNavigator& nav) {
    // Both parameters are taken in wire order and End rejects extra ones. The size bound is
    // checked last, once both have read.
    ParamReader params(nav);
    return params.Required(id_) && params.Required(size_) && params.End() &&
           IsValidTransferSize(size_->Get());
}

std::unique_ptr<XmlRpcResponseMethod> TransferPrsListMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<TransferPrsListResponseMethod>();
}

void TransferPrsListMethod::execute(IRpcCallback& callback) {
    if (id_ && size_) {
        int size = size_->Get();
        callback.OnTransferPrsList(GetId(), size);
    }
}
