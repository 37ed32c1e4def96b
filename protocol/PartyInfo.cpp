/*
 * Turns an exchange address text into party fields and back. Parse tries the forms in a fixed
 * order: tel: prefix, pbx: anywhere, pstn:, ar:, vm:, sip: anywhere, and otherwise a bare number
 * taken as tel. The first form that matches fills its fields and ORs its kind code. FormatAs
 * writes the form for a chosen code and leaves SIP joining to the SIP address helpers.
 */
#include "protocol/PartyInfo.h"

#include "base/SIPAddress.h"
#include "xmlrpc/AsciiCase.h"

namespace {

// The rest of text after a prefix; an address shorter than its prefix gives an empty rest rather
// than an out-of-range cut.
std::string After(const std::string& text, size_t count) {
    return count < text.size() ? text.substr(count) : std::string();
}

}  // namespace

bool PartyInfo::Parse(const std::string& address) {
    if (address.empty()) {
        return false;
    }
    // Prefix tests ignore case, but pbx: and sip: are searched anywhere and case-sensitively. The
    // order therefore decides: "tel:pbx:1" stays tel, and a quoted pbx: address is taken before
    // sip: is tried.
    if (StartsWithNoCase(address, "tel:")) {
        number = After(address, 4);
        kind |= KindTel;
        return true;
    }
    if (address.find("pbx:") != std::string::npos) {
        std::string working = address;
        size_t open = address.find('"');
        if (open != std::string::npos) {
            size_t close = address.find('"', open + 1);
            // A quote preceded by a backslash is escaped and does not close the display name.
            while (close != std::string::npos && address[close - 1] == '\\') {
                close = address.find('"', close + 1);
            }
            if (close != std::string::npos) {
                size_t lt = address.find('<', close + 1);
                if (lt != std::string::npos) {
                    // With no '>' the inner address runs to the end of the text.
                    size_t gt = address.find('>', lt + 1);
                    std::string inner = gt == std::string::npos
                                            ? address.substr(lt + 1)
                                            : address.substr(lt + 1, gt - lt - 1);
                    // An empty inner address keeps the whole text and sets no display name.
                    if (!inner.empty()) {
                        displayName = address.substr(open + 1, close - open - 1);
                        working = std::move(inner);
                    }
                }
            }
        }
        // Cuts the first four characters of working whether or not it starts with pbx:. Example:
        // "\"Front Desk\"<pbx:201>" gives displayName Front Desk without its quotes, working
        // "pbx:201" and number "201".
        number = After(working, 4);
        // KindPbx is 0, so this OR changes nothing; a record whose code is already non-zero keeps
        // that code.
        kind |= KindPbx;
        return true;
    }
    if (StartsWithNoCase(address, "pstn:")) {
        number = After(address, 5);
        kind |= KindPstn;
        return true;
    }
    if (StartsWithNoCase(address, "ar:")) {
        number = After(address, 3);
        kind |= KindAr;
        return true;
    }
    if (StartsWithNoCase(address, "vm:")) {
        std::string rest = After(address, 3);
        // Only the first ';' splits. Example: "vm:300;2" gives number "300" and suffix "2".
        size_t semicolon = rest.find(';');
        if (semicolon == std::string::npos) {
            number = std::move(rest);
        } else {
            number = rest.substr(0, semicolon);
            suffix = rest.substr(semicolon + 1);
        }
        kind |= KindVm;
        return true;
    }
    if (address.find("sip:") != std::string::npos) {
        if (!ParseSIPAddressEx(address, displayName, number, host, sipRemainder)) {
            return false;
        }
        kind |= KindSip;
        return true;
    }
    // Example: "201" gives number "201" with the tel kind.
    number = address;
    kind |= KindTel;
    return true;
}

bool PartyInfo::FormatAs(std::string& out, uint32_t kindCode) const {
    out.clear();
    switch (kindCode) {
        case KindPbx:
            if (displayName.empty()) {
                out = "pbx:" + number;
            } else if (displayName.size() >= 2 && displayName.front() == '"' &&
                       displayName.back() == '"') {
                out = displayName + "<pbx:" + number + ">";
            } else {
                out = "\"" + displayName + "\"<pbx:" + number + ">";
            }
            return true;
        case KindSip:
            return MergeSIPAddressEx(out, displayName, number, host, sipRemainder);
        case KindPstn:
            out = "pstn:" + number;
            return true;
        case KindAr:
            out = "ar:" + number;
            return true;
        case KindVm:
            out = "vm:" + number;
            if (!suffix.empty()) {
                out += ";" + suffix;
            }
            return true;
        // Tel and any unknown code are both written as tel:.
        default:
            out = "tel:" + number;
            return true;
    }
}
