/*
 * Builds, writes, reads and dispatches "transfervoicemail". The size is checked with
 * IsValidTransferSize on both sides. SetParams refuses before touching any slot. parseParams fails
 * after reading all four parameters when the size is out of bounds.
 */
#include "messages/files/TransferVoiceMailMethod.h"

#include "messages/files/TransferVoiceMailResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "protocol/WireLimits.h"
#include "xmlrpc/ParamReader.h"

bool TransferVoiceMailMethod::SetParams(uint64_t id, const std::string& extension, int mailId,
                                        int size) {
    // Checked before SetId, so a rejected size leaves the method unchanged.
    if (!IsValidTransferSize(size)) {
        return false;
    }
    SetId(id);
    SetSlot(extension_, extension);
    SetSlot(mailId_, mailId);
    SetSlot(size_, size);
    return true;
}

bool TransferVoiceMailMethod::toXml(std::string& out) const {
    if (!id_ || !extension_ || !mailId_ || !size_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), extension_.get(), mailId_.get(), size_.get()});
}

bool TransferVoiceMailMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // The bound check comes last, after Required(size_), so size_->Get() is only reached once that
    // read has succeeded.
    return params.Required(id_) && params.Required(extension_) && params.Required(mailId_) &&
           params.Required(size_) && params.End() && IsValidTransferSize(size_->Get());
}

std::unique_ptr<XmlRpcResponseMethod> TransferVoiceMailMethod::newResponse(bool fault) const {
    if (fault) {
        return MakeFault();
    }
    return std::make_unique<TransferVoiceMailResponseMethod>();
}

void TransferVoiceMailMethod::execute(IRpcCallback& callback) {
    if (id_ && extension_ && mailId_ && size_) {
        int mailId = mailId_->Get();
        int size = size_->Get();
        callback.OnTransferVoiceMail(GetId(), extension_->Get(), mailId, size);
    }
}
