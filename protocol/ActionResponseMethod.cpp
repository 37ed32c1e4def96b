/*
 * Reads an action answer in one pass. The struct comes first, and its "CallID" sets the id; its
 * "action" text picks the action and, for a recognised text, the subclass's action members. The
 * subclass then takes its other members, and a trailing string parameter, if present, overrides
 * the id. Writing sends the stored struct followed by the id.
 */
#include "protocol/ActionResponseMethod.h"

#include "xmlrpc/AsciiCase.h"
#include "xmlrpc/ParamReader.h"
#include "xmlrpc/XmlRpcValueArray.h"
#include "xmlrpc/XmlRpcValueString.h"

bool ActionResponseMethod::toXml(std::string& out) const {
    if (!answer_) {
        return false;
    }
    return WriteDocument(out, {answer_.get(), id_.get()});
}

bool ActionResponseMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    if (!params.Required(answer_)) {
        return false;
    }
    // The struct's "CallID" is taken first so that a second parameter read below can still replace
    // it.
    if (const auto* callId = answer_->FindAs<XmlRpcValueString>("CallID")) {
        id_ = std::make_unique<XmlRpcValueString>(callId->Get());
    }
    if (const auto* action = answer_->FindAs<XmlRpcValueString>("action")) {
        const std::string& text = action->Get();
        bool known = true;
        // Matching ignores ASCII case, so "ACCEPT" and "Accept" both give Accept.
        if (EqualsNoCase(text, "accept")) {
            action_ = Accept;
        } else if (EqualsNoCase(text, "decline")) {
            action_ = Decline;
        } else if (AcceptsRedirect() && EqualsNoCase(text, "redirect")) {
            action_ = Redirect;
            targets_ = TextsOf(*answer_, "target");
        } else {
            // An unknown text, or "redirect" where AcceptsRedirect is false, leaves action_ at its
            // constructed value and skips TakeActionMembers.
            known = false;
        }
        if (known) {
            TakeActionMembers(*answer_);
        }
    }
    TakeMembers(*answer_);
    std::unique_ptr<XmlRpcValueString> id;
    // A second parameter that is present but cannot be read as a string fails the whole parse,
    // even though the struct was already taken.
    if (!params.Optional(id)) {
        return false;
    }
    if (id) {
        id_ = std::move(id);
    }
    return true;
}

std::vector<std::string> ActionResponseMethod::TextsOf(const XmlRpcValueStruct& answer,
                                                       std::string_view name) {
    std::vector<std::string> texts;
    // A missing member gives an empty list.
    if (const auto* array = answer.FindAs<XmlRpcValueArray>(name)) {
        for (size_t i = 0; i < array->Size(); ++i) {
            if (const auto* text = XmlRpcCast<XmlRpcValueString>(array->At(i))) {
                texts.push_back(text->Get());
            }
        }
    }
    return texts;
}

std::string ActionResponseMethod::TextOf(const XmlRpcValueStruct& answer, std::string_view name) {
    const auto* text = answer.FindAs<XmlRpcValueString>(name);
    return text ? text->Get() : std::string();
}
