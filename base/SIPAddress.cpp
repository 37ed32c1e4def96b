#include "base/SIPAddress.h"

#include <initializer_list>
#include <string_view>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        if (a >= 'A' && a <= 'Z') {
            a = static_cast<char>(a - 'A' + 'a');
        }
        if (a != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The first position holding one of the characters of set; npos when none.
// (string_view::find_first_of searches the set once per character of the text.)
size_t FindFirstOf(std::string_view text, std::string_view set) {
    for (size_t i = 0; i < text.size(); ++i) {
        for (char c : set) {
            if (text[i] == c) {
                return i;
            }
        }
    }
    return std::string_view::npos;
}

// What a character means in a host name: Bad ones are never part of it, End ones end a plain one.
enum class HostChar : unsigned char { Part, End, Bad };

struct HostChars {
    HostChar kind[256] = {};

    constexpr HostChars() {
        for (char c : {' ', '\t', '\r', '\n', '<', '>', '"', '@'}) {
            kind[static_cast<unsigned char>(c)] = HostChar::Bad;
        }
        for (char c : {':', ';', '?'}) {
            kind[static_cast<unsigned char>(c)] = HostChar::End;
        }
    }
};

constexpr HostChars kHostChars;

// The parts of an address as views into its text; the display name is written out on its own,
// as only it may need unescaping.
struct SipParts {
    std::string_view user;
    std::string_view host;
    std::string_view port;
    std::string_view uriRest;      // after the host, inside the brackets
    std::string_view outerParams;  // after the closing bracket
};

// Reads a display name: a quoted string (quotes and backslash escapes removed) or the bare text.
bool ReadDisplayName(std::string_view text, std::string& out) {
    text = Trim(text);
    out.clear();
    if (text.empty()) {
        return true;
    }
    if (text.front() != '"') {
        out.assign(text);
        return true;
    }
    if (text.size() < 2 || text.back() != '"') {
        return false;
    }
    std::string_view inner = text.substr(1, text.size() - 2);
    // Plain runs are appended whole; only an escape or a stray quote stops the copy.
    size_t run = 0;
    for (size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (c == '\\') {
            if (i + 1 == inner.size()) {
                return false;
            }
            out.append(inner.data() + run, i - run);
            out += inner[++i];
            run = i + 1;
        } else if (c == '"') {
            return false;
        }
    }
    out.append(inner.data() + run, inner.size() - run);
    return true;
}

// Reads "sip:[user@]host[:port]rest" (scheme optional when allowed).
bool ReadUri(std::string_view uri, bool acceptWithoutScheme, SipParts& parts) {
    uri = Trim(uri);
    if (StartsWithNoCase(uri, "sip:")) {
        uri.remove_prefix(4);
    } else if (!acceptWithoutScheme) {
        return false;
    }
    // The user part ends at the last "@" before the headers (a host never holds one).
    std::string_view userHost = uri.substr(0, uri.find('?'));
    size_t at = userHost.rfind('@');
    size_t hostStart = 0;
    if (at != std::string_view::npos) {
        parts.user = uri.substr(0, at);
        hostStart = at + 1;
    }
    std::string_view rest = uri.substr(hostStart);
    size_t hostEnd;
    if (!rest.empty() && rest.front() == '[') {
        hostEnd = rest.find(']');
        if (hostEnd == std::string_view::npos) {
            return false;
        }
        ++hostEnd;
    } else {
        // The host ends at its port, parameters or headers; it is checked in the same pass.
        hostEnd = 0;
        while (hostEnd < rest.size()) {
            const HostChar kind = kHostChars.kind[static_cast<unsigned char>(rest[hostEnd])];
            if (kind == HostChar::End) {
                break;
            }
            if (kind == HostChar::Bad) {
                return false;
            }
            ++hostEnd;
        }
    }
    parts.host = rest.substr(0, hostEnd);
    if (parts.host.empty()) {
        return false;
    }
    if (parts.host.front() == '[') {
        for (char c : parts.host) {
            if (kHostChars.kind[static_cast<unsigned char>(c)] == HostChar::Bad) {
                return false;
            }
        }
    }
    parts.uriRest = rest.substr(hostEnd);
    if (!parts.uriRest.empty() && parts.uriRest.front() == ':') {
        size_t portEnd = FindFirstOf(parts.uriRest, ";?");
        parts.port = parts.uriRest.substr(
            1, portEnd == std::string_view::npos ? std::string_view::npos : portEnd - 1);
    }
    return true;
}

// Splits the address; the views point into address. The display name goes to displayName, which
// must not be the address itself.
bool Split(std::string_view address, bool acceptWithoutScheme, SipParts& parts,
           std::string& displayName) {
    displayName.clear();
    std::string_view text = Trim(address);
    if (text.empty()) {
        return false;
    }
    // The bracket that opens the URI is the first one outside a quoted display name; without a
    // quote before the first bracket, that is the one.
    size_t open = text.find('<');
    bool quoted = false;
    if (text.substr(0, open).find('"') != std::string_view::npos) {
        open = std::string_view::npos;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (quoted) {
                if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    quoted = false;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == '<') {
                open = i;
                break;
            }
        }
    }
    if (quoted) {
        return false;
    }
    if (open == std::string_view::npos) {
        return ReadUri(text, acceptWithoutScheme, parts);
    }
    size_t close = text.find('>', open + 1);
    if (close == std::string_view::npos) {
        return false;
    }
    if (!ReadDisplayName(text.substr(0, open), displayName)) {
        return false;
    }
    if (!ReadUri(text.substr(open + 1, close - open - 1), acceptWithoutScheme, parts)) {
        return false;
    }
    parts.outerParams = Trim(text.substr(close + 1));
    return FindFirstOf(parts.outerParams, "<>") == std::string_view::npos;
}

// Outputs that share the address's text are filled from a copy of it.
bool SharesText(const std::string& address, std::initializer_list<const std::string*> outputs) {
    for (const std::string* output : outputs) {
        if (output == &address) {
            return true;
        }
    }
    return false;
}

enum class LastPart { Port, Remainder };

// Splits the address into the four outputs (all cleared when it does not split); the last one is
// the port or the whole remainder.
bool SplitInto(const std::string& address, bool acceptWithoutScheme, LastPart lastPart,
               std::string& displayName, std::string& user, std::string& host, std::string& last) {
    if (SharesText(address, {&displayName, &user, &host, &last})) {
        return SplitInto(std::string(address), acceptWithoutScheme, lastPart, displayName, user,
                         host, last);
    }
    SipParts parts;
    if (!Split(address, acceptWithoutScheme, parts, displayName)) {
        displayName.clear();
        user.clear();
        host.clear();
        last.clear();
        return false;
    }
    user.assign(parts.user);
    host.assign(parts.host);
    if (lastPart == LastPart::Port) {
        last.assign(parts.port);
        return true;
    }
    last.assign(parts.uriRest);
    if (!parts.outerParams.empty()) {
        last += '>';
        last += parts.outerParams;
    }
    return true;
}

}  // namespace

bool ParseSIPAddressEx(const std::string& address, std::string& displayName, std::string& user,
                       std::string& host, std::string& remainder) {
    return SplitInto(address, false, LastPart::Remainder, displayName, user, host, remainder);
}

bool MergeSIPAddressEx(std::string& address, const std::string& displayName,
                       const std::string& user, const std::string& host,
                       const std::string& remainder) {
    address.clear();
    if (host.empty()) {
        return false;
    }
    std::string_view rest = remainder;
    std::string_view outer;
    size_t mark = rest.find('>');
    if (mark != std::string_view::npos) {
        outer = rest.substr(mark + 1);
        rest = rest.substr(0, mark);
    }
    std::string uri = "sip:";
    if (!user.empty()) {
        uri += user;
        uri += '@';
    }
    uri += host;
    uri += rest;
    if (displayName.empty() && mark == std::string_view::npos) {
        address = uri;
        return true;
    }
    if (!displayName.empty()) {
        address += '"';
        for (char c : displayName) {
            if (c == '"' || c == '\\') {
                address += '\\';
            }
            address += c;
        }
        address += "\" ";
    }
    address += '<';
    address += uri;
    address += '>';
    address += outer;
    return true;
}

bool ParseSIPAddress(const std::string& address, std::string& displayName, std::string& user,
                     std::string& host, std::string& port, bool acceptWithoutScheme) {
    return SplitInto(address, acceptWithoutScheme, LastPart::Port, displayName, user, host, port);
}
