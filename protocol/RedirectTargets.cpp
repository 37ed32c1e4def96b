/*
 * Parses a list of redirect target texts into parties in input order. Targets that do not parse
 * are dropped, and a message-taker marker in a text becomes a flag on its party.
 */
#include "protocol/RedirectTargets.h"

#include <string_view>

namespace {

constexpr std::string_view kMessageTakerMarker = "actor=\"msg-taker\"";

}  // namespace

bool ParseRedirectTarget(const std::string& text, PartyInfo& party) {
    party.Reset();
    std::string address = text;
    size_t marker = address.find(kMessageTakerMarker);
    if (marker != std::string::npos) {
        party.kind |= PartyInfo::kMessageTakerFlag;
        // The separator before the marker goes with it; a marker that starts the text has none.
        size_t from = marker > 0 ? marker - 1 : 0;
        // Example: with the marker at 8, from is 7 and the count is 1 + 17 = 18, which removes the
        // separator and the whole marker.
        address.erase(from, marker - from + kMessageTakerMarker.size());
    }
    return party.Parse(address);
}

PartyList ParseRedirectTargets(const std::vector<std::string>& texts) {
    PartyList targets;
    for (const std::string& text : texts) {
        PartyInfo party;
        // A text that fails to parse is dropped, so the result can be shorter than the input.
        if (ParseRedirectTarget(text, party)) {
            targets.push_back(std::move(party));
        }
    }
    return targets;
}
