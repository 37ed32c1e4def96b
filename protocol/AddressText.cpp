/*
 * Builds the address text a notification carries for a party: either a scheme prefix joined to the
 * number, or the SIP merge that MergeSIPAddressEx writes into an empty string.
 */
#include "protocol/AddressText.h"

#include "base/SIPAddress.h"

namespace {

std::string SipText(const PartyInfo& party) {
    std::string text;
    // A party that cannot be joined leaves the text empty; the exchange then refuses the message.
    MergeSIPAddressEx(text, party.displayName, party.number, party.host, party.sipRemainder);
    return text;
}

}  // namespace

std::string AddressTextByKind(const PartyInfo& party, int kind) {
    switch (kind) {
        case PartyInfo::KindPbx:
            return "pbx:" + party.number;
        case PartyInfo::KindSip:
            return SipText(party);
        case PartyInfo::KindPstn:
            return "pstn:" + party.number;
        case PartyInfo::KindAr:
            return "ar:" + party.number;
        case PartyInfo::KindVm:
            // For example, number "200" with suffix "x" gives "vm:200;x", and with no suffix gives
            // "vm:200".
            return party.suffix.empty() ? "vm:" + party.number
                                        : "vm:" + party.number + ";" + party.suffix;
        default:
            return "tel:" + party.number;
    }
}

std::string SipOrTelAddressText(const PartyInfo& party) {
    // With an empty host, the display name and remainder are left out and only the number is sent.
    return party.host.empty() ? "tel:" + party.number : SipText(party);
}
