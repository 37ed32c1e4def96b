#include "start/DialableNumber.h"

#include <array>

#include "base/HexDigit.h"
#include "xmlrpc/AsciiCase.h"

namespace DialableNumber {

namespace {

// The text with its %XX escapes decoded; nothing when an escape is broken.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size()) {
            return std::nullopt;
        }
        const int byte = HexByteValue(text[i + 1], text[i + 2]);
        if (byte < 0) {
            return std::nullopt;
        }
        decoded += static_cast<char>(byte);
        i += 2;
    }
    return decoded;
}

}  // namespace

std::optional<std::string> Of(std::string_view text) {
    if (text.size() > kMaxAddressLength) {
        return std::nullopt;
    }
    // The schemes that carry a telephone number, and whether a host may follow it.
    struct Scheme {
        std::string_view prefix;
        bool hasHost;
    };
    constexpr std::array<Scheme, 4> kSchemes = {{
        {"tel:", false},
        {"callto:", false},
        {"sip:", true},
        {"sips:", true},
    }};
    std::string_view rest = text;
    bool hasHost = false;
    bool schemed = false;
    for (const Scheme& scheme : kSchemes) {
        if (StartsWithNoCase(rest, scheme.prefix)) {
            rest.remove_prefix(scheme.prefix.size());
            hasHost = scheme.hasHost;
            schemed = true;
            break;
        }
    }
    if (schemed && rest.starts_with("//")) {
        rest.remove_prefix(2);
    }
    // The user part of a SIP address; an address's parameters (";ext=7"), a password (":pw")
    // and headers ("?subject=x") follow the number and are dropped. A bare number has none.
    if (hasHost) {
        rest = rest.substr(0, rest.find('@'));
    }
    if (schemed) {
        rest = rest.substr(0, rest.find_first_of(hasHost ? ";:?" : ";?"));
    }
    const std::optional<std::string> decoded = PercentDecoded(rest);
    if (!decoded) {
        return std::nullopt;
    }
    std::string number;
    for (const char c : *decoded) {
        if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '\t') {
            continue;
        }
        const bool symbol = (c >= '0' && c <= '9') || c == '*' || c == '#';
        if (!symbol && !(c == '+' && number.empty())) {
            return std::nullopt;
        }
        number += c;
    }
    const size_t symbols = number.size() - (number.starts_with('+') ? 1 : 0);
    if (symbols == 0 || symbols > kMaxSymbols) {
        return std::nullopt;
    }
    return number;
}

}  // namespace DialableNumber
