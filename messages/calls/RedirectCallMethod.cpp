/*
 * Builds and reads a redirect request for an offered call. SetParams turns party records into
 * address strings inside a struct. parseParams copies the struct's target strings, caller id and
 * display name into plain members. execute reads only those copies, so they must be filled by
 * parsing before execute is useful.
 */
#include "messages/calls/RedirectCallMethod.h"

#include "protocol/IRpcCallback.h"
#include "protocol/RedirectTargets.h"
#include "protocol/ValueSlot.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueString.h"

namespace {

// Only string elements are targets; an element of another type is never read as one.
void AppendTargetTexts(const XmlRpcValueArray* array, std::vector<std::string>& texts) {
    // Nothing is added when no array is given, as when the struct has no readable "target" member.
    if (array == nullptr) {
        return;
    }
    for (size_t i = 0; i < array->Size(); ++i) {
        if (const auto* text = XmlRpcCast<XmlRpcValueString>(array->At(i))) {
            texts.push_back(text->Get());
        }
    }
}

}  // namespace

bool RedirectCallMethod::SetParams(uint64_t callId, PartyList& targets, const std::string& callerId,
                                   const std::string& displayName) {
    // The swap empties the caller's list before the emptiness check, so the targets are consumed
    // even when false is returned.
    PartyList consumed;
    consumed.swap(targets);
    if (consumed.empty()) {
        return false;
    }
    SetId(callId);
    XmlRpcValueStruct& redirect = MakeSlot(redirect_);
    auto array = std::make_unique<XmlRpcValueArray>();
    for (const PartyInfo& target : consumed) {
        std::string address;
        // A target whose Format fails is skipped. If every target fails, the array stays empty and
        // SetParams still returns true.
        if (target.Format(address)) {
            array->Append(std::make_unique<XmlRpcValueString>(std::move(address)));
        }
    }
    redirect.AddMember("target", std::move(array));
    // Empty caller id and display name are left out of the struct entirely.
    if (!callerId.empty()) {
        redirect.AddMember("callerid", std::make_unique<XmlRpcValueString>(callerId));
    }
    if (!displayName.empty()) {
        redirect.AddMember("displayname", std::make_unique<XmlRpcValueString>(displayName));
    }
    return true;
}

bool RedirectCallMethod::toXml(std::string& out) const {
    if (!id_ || !redirect_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), redirect_.get()});
}

bool RedirectCallMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // On a failed read the kept texts from any earlier parse stay as they were.
    if (!(params.Required(id_) && params.Required(redirect_) && params.End())) {
        return false;
    }
    // The list is cleared so a repeated parse replaces the targets instead of appending to them.
    targetTexts_.clear();
    AppendTargetTexts(redirect_->FindAs<XmlRpcValueArray>("target"), targetTexts_);
    const auto* callerId = redirect_->FindAs<XmlRpcValueString>("callerid");
    // A caller id or display name that is missing or not a string becomes empty text.
    callerId_ = callerId ? callerId->Get() : std::string();
    const auto* displayName = redirect_->FindAs<XmlRpcValueString>("displayname");
    displayName_ = displayName ? displayName->Get() : std::string();
    return true;
}

void RedirectCallMethod::execute(IRpcCallback& callback) {
    // This always calls back, even without a parsed id. Targets come only from the kept texts, so
    // an object filled by SetParams and never parsed reports no targets.
    callback.OnCallOfferRedirected(GetId(), ParseRedirectTargets(targetTexts_), callerId_,
                                   displayName_);
}
