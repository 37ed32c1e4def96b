/*
 * Builds, writes, reads and dispatches the "getvoicemailsize" request. SetParams fills the id,
 * extension and message-id slots on the sending side. toXml writes them in that order, and
 * parseParams reads the same three in the same order on the receiving side. execute then hands
 * them to the callback.
 */
#include "messages/files/GetVoiceMailSizeMethod.h"

#include "messages/files/GetVoiceMailSizeResponseMethod.h"
#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool GetVoiceMailSizeMethod::SetParams(uint64_t id, const std::string& extension, int mailId) {
    SetId(id);
    SetSlot(extension_, extension);
    SetSlot(mailId_, mailId);
    return true;
}

bool GetVoiceMailSizeMethod::toXml(std::string& out) const {
    // No partial document is written, so SetParams or a successful parseParams must come first.
    if (!id_ || !extension_ || !mailId_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), extension_.get(), mailId_.get()});
}

bool GetVoiceMailSizeMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(extension_) && params.Required(mailId_) &&
           params.End();
}

std::unique_ptr<XmlRpcResponseMethod> GetVoiceMailSizeMethod::newResponse(bool fault) const {
    if (fault) {
        // A fault answer comes from the base class. Otherwise an empty size response is returned
        // for the parser to fill.
        return MakeFault();
    }
    return std::make_unique<GetVoiceMailSizeResponseMethod>();
}

void GetVoiceMailSizeMethod::execute(IRpcCallback& callback) {
    if (id_ && extension_ && mailId_) {
        int mailId = mailId_->Get();
        callback.OnGetVoiceMailSize(GetId(), extension_->Get(), mailId);
    }
}
