/*
 * Turns redirect target texts into parties. The message-taker marker becomes a flag, and the
 * string elements of an array are gathered as target texts.
 */
#include "protocol/RedirectTarget.h"

#include "protocol/XmlRpcValueArray.h"
#include "protocol/XmlRpcValueString.h"

bool ParseRedirectTarget(const std::string& text, PartyInfo& party) {
    party.Reset();
    std::string address = text;
    size_t marker = address.find(kMessageTakerMarker);
    if (marker != std::string::npos) {
        party.kind |= PartyInfo::kMessageTakerFlag;
        // sizeof counts the terminating null, hence the minus one.
        const size_t markerLength = sizeof(kMessageTakerMarker) - 1;
        // The separator before the marker goes with it; at the very start there is none.
        if (marker > 0) {
            // Only the first marker is removed. Example: "pbx:201;actor=\"msg-taker\"" has its
            // marker at 8, so the ';' at 7 and the marker go, leaving "pbx:201".
            address.erase(marker - 1, markerLength + 1);
        } else {
            address.erase(0, markerLength);
        }
    }
    return party.Parse(address);
}

void AppendTargetTexts(const XmlRpcValueArray* array, std::vector<std::string>& texts) {
    if (array == nullptr) {
        return;
    }
    for (size_t i = 0; i < array->Size(); ++i) {
        // Elements that do not cast to a string are skipped.
        if (const auto* text = XmlRpcCast<XmlRpcValueString>(array->At(i))) {
            texts.push_back(text->Get());
        }
    }
}
