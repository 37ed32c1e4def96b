/*
 * Carries the start of a recording between two parties. SetParams formats both parties to address
 * strings. Reading needs the id and both strings, and execute parses them back into parties for
 * the callback.
 */
#include "messages/establishment/RecordingCallStartedMethod.h"

#include "protocol/ArrivedParty.h"
#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool RecordingCallStartedMethod::SetParams(uint64_t id, const PartyInfo& first,
                                           const PartyInfo& second) {
    std::string firstText;
    std::string secondText;
    // Both parties are formatted before anything is stored, so if either fails the object keeps
    // its earlier values.
    if (!first.Format(firstText) || !second.Format(secondText)) {
        return false;
    }
    SetId(id);
    // New value objects replace any existing ones rather than being overwritten in place.
    first_ = std::make_unique<XmlRpcValueString>(std::move(firstText));
    second_ = std::make_unique<XmlRpcValueString>(std::move(secondText));
    return true;
}

bool RecordingCallStartedMethod::toXml(std::string& out) const {
    if (!id_ || !first_ || !second_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), first_.get(), second_.get()});
}

bool RecordingCallStartedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    return params.Required(id_) && params.Required(first_) && params.Required(second_) &&
           params.End();
}

void RecordingCallStartedMethod::execute(IRpcCallback& callback) {
    // Only the party texts are checked here; the id is taken as it stands.
    if (!first_ || !second_) {
        return;
    }
    PartyInfo first;
    PartyInfo second;
    // The second party is parsed only if the first succeeds, and either failure suppresses the
    // report.
    if (!ParseArrivedParty(first, first_->Get(), *this, "first party") ||
        !ParseArrivedParty(second, second_->Get(), *this, "second party")) {
        return;
    }
    // Each party's kind comes from the parsed party itself, not from a separate parameter.
    callback.OnRecordingCallStarted(GetId(), first, first.kind, second, second.kind);
}
