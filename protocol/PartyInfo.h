#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One party of a call or message, parsed from and formatted to the exchange's address texts:
//   "pbx:201", "\"Front Desk\"<pbx:201>"  kind 0    "sip:..."        kind 1
//   "pstn:0044"                           kind 2    "tel:201", "201" kind 3
//   "ar:7"                                kind 4    "vm:300;2"       kind 5
// Bits 0 to 30 of the kind hold the code, bit 31 flags a redirect target labelled as message
// taker; formatting ignores the flag.
class PartyInfo {
public:
    enum Kind : uint32_t {
        KindPbx = 0,
        KindSip = 1,
        KindPstn = 2,
        KindTel = 3,
        KindAr = 4,
        KindVm = 5,
    };
    static constexpr uint32_t kMessageTakerFlag = 0x80000000u;
    static constexpr uint32_t kKindMask = 0x7fffffffu;

    PartyInfo() = default;
    // The text becomes the number, unparsed.
    explicit PartyInfo(std::string number) : number(std::move(number)) {}

    void Reset() { *this = PartyInfo(); }

    // Fills the fields of the recognised form and ORs the kind code into kind (a message-taker
    // flag set beforehand survives). False for an empty text (record unchanged) or a SIP address
    // that does not parse.
    bool Parse(const std::string& address);
    // Replaces out with the address text; false only when a SIP address cannot be joined.
    bool Format(std::string& out) const { return FormatAs(out, KindCode()); }
    // The address as text; empty for a SIP party that cannot be joined.
    std::string Address() const {
        std::string address;
        Format(address);
        return address;
    }
    bool FormatAs(std::string& out, uint32_t kindCode) const;

    uint32_t KindCode() const { return kind & kKindMask; }
    bool IsMessageTaker() const { return (kind & kMessageTakerFlag) != 0; }

    bool operator==(const PartyInfo&) const = default;

    std::string number;  // extension, number or SIP user part
    std::string suffix;  // "vm:" addresses: the text after the first ";"
    std::string displayName;
    std::string host;          // "sip:" addresses: the host part
    std::string sipRemainder;  // "sip:" addresses: what follows the host
    uint32_t kind = 0;
};

// Redirect targets, in order.
using PartyList = std::vector<PartyInfo>;
