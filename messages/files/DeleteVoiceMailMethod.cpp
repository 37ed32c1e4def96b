/*
 * Carries a request to delete voice-mail messages. The id list is turned into colon-separated
 * decimal text for sending and split back into ints in execute. toXml writes nothing until
 * SetParams or a read has filled the id, the extension and the list.
 */
#include "messages/files/DeleteVoiceMailMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"

bool DeleteVoiceMailMethod::SetParams(uint64_t id, const std::string& extension,
                                      const std::vector<int>& mailIds) {
    if (mailIds.empty()) {
        return false;
    }
    std::string text;
    for (int mailId : mailIds) {
        text += std::to_string(mailId);
        text += ':';
    }
    // This drops the trailing colon, which needs at least one id, hence the empty check above. For
    // example, {3, 5} builds "3:5:" and leaves "3:5".
    text.pop_back();
    SetId(id);
    SetSlot(extension_, extension);
    SetSlot(mailIds_, std::move(text));
    return true;
}

bool DeleteVoiceMailMethod::toXml(std::string& out) const {
    if (!id_ || !extension_ || !mailIds_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), extension_.get(), mailIds_.get()});
}

bool DeleteVoiceMailMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(extension_) && params.Required(mailIds_) &&
           params.End();
}

void DeleteVoiceMailMethod::execute(IRpcCallback& callback) {
    if (!id_ || !extension_ || !mailIds_) {
        return;
    }
    const std::string& text = mailIds_->Get();
    std::vector<int> mailIds;
    size_t at = 0;
    // Each pass takes the span up to the next colon, or up to the end of the text when no colon is
    // left.
    while (at < text.size()) {
        size_t colon = text.find(':', at);
        std::string_view piece(text.data() + at,
                               (colon == std::string::npos ? text.size() : colon) - at);
        if (!piece.empty()) {
            // Read as an unsigned decimal number and kept as the 32-bit message id it names.
            mailIds.push_back(static_cast<int>(static_cast<uint32_t>(IdFromString(piece))));
        }
        if (colon == std::string::npos) {
            break;
        }
        // This steps past the colon. With a trailing colon, as in "3:", at becomes 2, which equals
        // the size, so the loop ends here.
        at = colon + 1;
    }
    callback.OnDeleteVoiceMail(GetId(), extension_->Get(), mailIds);
}
