#include "base/SIPAddress.h"

#include <string_view>
#include <utility>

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

struct SipParts {
    std::string displayName;
    std::string user;
    std::string host;
    std::string port;
    std::string uriRest;      // after the host, inside the brackets
    std::string outerParams;  // after the closing bracket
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
        parts.user.assign(uri.substr(0, at));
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
        hostEnd = FindFirstOf(rest, ":;?");
        if (hostEnd == std::string_view::npos) {
            hostEnd = rest.size();
        }
    }
    parts.host.assign(rest.substr(0, hostEnd));
    if (parts.host.empty()) {
        return false;
    }
    for (char c : parts.host) {
        if (IsBlank(c) || c == '<' || c == '>' || c == '"' || c == '@') {
            return false;
        }
    }
    parts.uriRest.assign(rest.substr(hostEnd));
    if (!parts.uriRest.empty() && parts.uriRest.front() == ':') {
        size_t portEnd = FindFirstOf(parts.uriRest, ";?");
        parts.port =
            parts.uriRest.substr(1, portEnd == std::string::npos ? std::string::npos : portEnd - 1);
    }
    return true;
}

bool Split(const std::string& address, bool acceptWithoutScheme, SipParts& parts) {
    std::string_view text = Trim(address);
    if (text.empty()) {
        return false;
    }
    // The bracket that opens the URI is the first one outside a quoted display name.
    size_t open = std::string_view::npos;
    bool quoted = false;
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
    if (!ReadDisplayName(text.substr(0, open), parts.displayName)) {
        return false;
    }
    if (!ReadUri(text.substr(open + 1, close - open - 1), acceptWithoutScheme, parts)) {
        return false;
    }
    parts.outerParams.assign(Trim(text.substr(close + 1)));
    return FindFirstOf(parts.outerParams, "<>") == std::string::npos;
}

}  // namespace

bool ParseSIPAddressEx(const std::string& address, std::string& displayName, std::string& user,
                       std::string& host, std::string& remainder) {
    SipParts parts;
    bool ok = Split(address, false, parts);
    if (!ok) {
        parts = SipParts();
    }
    displayName = std::move(parts.displayName);
    user = std::move(parts.user);
    host = std::move(parts.host);
    remainder = std::move(parts.uriRest);
    if (!parts.outerParams.empty()) {
        remainder += '>';
        remainder += parts.outerParams;
    }
    return ok;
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
    SipParts parts;
    bool ok = Split(address, acceptWithoutScheme, parts);
    if (!ok) {
        parts = SipParts();
    }
    displayName = std::move(parts.displayName);
    user = std::move(parts.user);
    host = std::move(parts.host);
    port = std::move(parts.port);
    return ok;
}
