/*
 * Carries the notice that a call reached its party: an id, a kind code, an address text, optional
 * strings and a final text. SetParams writes the party's address according to the kind. Reading
 * tolerates wrongly typed optional values, and execute parses the address back into a party before
 * reporting.
 */
#include "messages/establishment/CallEstablishedMethod.h"

#include "protocol/AddressText.h"
#include "protocol/ArrivedParty.h"
#include "protocol/IRpcCallback.h"
#include "xmlrpc/ParamReader.h"

bool CallEstablishedMethod::setParams(uint64_t id, int kind, const PartyInfo& party,
                                      const std::vector<std::string>& texts,
                                      const std::string& text) {
    SetId(id);
    // Existing value objects are reused and overwritten, so calling SetParams again replaces the
    // kind, address and last text.
    if (!kind_) {
        kind_ = std::make_unique<XmlRpcValueInt>();
    }
    kind_->Set(kind);
    if (!address_) {
        address_ = std::make_unique<XmlRpcValueString>();
    }
    // The same party can give different address text for different kind codes.
    address_->Set(AddressTextByKind(party, kind));
    // Texts are appended, not replaced, so a second SetParams call adds to the array. An empty
    // list leaves the array unset.
    if (!texts.empty()) {
        if (!texts_) {
            texts_ = std::make_unique<XmlRpcValueArray>();
        }
        for (const std::string& t : texts) {
            texts_->Append(std::make_unique<XmlRpcValueString>(t));
        }
    }
    if (!text_) {
        text_ = std::make_unique<XmlRpcValueString>();
    }
    text_->Set(text);
    return true;
}

bool CallEstablishedMethod::toXml(std::string& out) const {
    // The text array may be absent; the other four values must be present.
    if (!id_ || !kind_ || !address_ || !text_) {
        return false;
    }
    return WriteDocument(out, {id_.get(), kind_.get(), address_.get(), texts_.get(), text_.get()});
}

bool CallEstablishedMethod::parseParams(XMLNavigator& nav) {
    ParamReader params(nav);
    // The order matters: a wrongly typed fourth value is dropped and reading continues with the
    // fifth.
    return params.Required(id_) && params.Required(kind_) && params.Required(address_) &&
           params.OptionalLenient(texts_) && params.OptionalLenient(text_) && params.End();
}

void CallEstablishedMethod::execute(IRpcCallback& callback) {
    if (!id_ || !kind_ || !address_) {
        return;
    }
    PartyInfo party;
    // If the address text does not parse, nothing is reported.
    if (!ParseArrivedParty(party, address_->Get(), *this, "address")) {
        return;
    }
    std::vector<std::string> texts;
    if (texts_) {
        for (size_t i = 0; i < texts_->Size(); ++i) {
            // Elements that are not strings are skipped, so ["a", 5, "b"] reports "a" and "b".
            if (const auto* s = XmlRpcCast<XmlRpcValueString>(texts_->At(i))) {
                texts.push_back(s->Get());
            }
        }
    }
    callback.OnCallEstablished(GetId(), kind_->Get(), party, texts,
                               text_ ? text_->Get() : std::string());
}
