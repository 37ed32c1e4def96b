#include "base/SIPAddress.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A set of characters to search for.
template <char... Cs>
struct AnyOf {
    static bool Has(char c) { return ((c == Cs) || ...); }
#if defined(__SSE2__)
    // Bit i is set when byte i of the sixteen at p is in the set.
    static unsigned Mask(const char* p) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(Cs)))), ...);
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    }
#endif
};

// What may not stand in a host name; a plain one ends at its port or parameters.
// What a URI walk stops at: the user's "@", the headers, the end of a plain host and what no host
// may hold.
using UriMark = AnyOf<'@', '?', ':', ';', ' ', '\t', '\r', '\n', '<', '>', '"'>;
using BadInBracketedHost = AnyOf<' ', '\t', '\r', '\n', '<', '>', '"', '@'>;

// The first position in [from, to) of text holding a character of Set, or to. Addresses are a few
// dozen bytes, where a library search costs more to call than to run, so sixteen bytes are tested
// at a time inline; the last, partial block is read as the sixteen bytes of text that end at to
// (or start at its beginning), never past its end.
template <class Set>
[[gnu::always_inline]] inline size_t FindFirst(std::string_view text, size_t from, size_t to) {
    if (from >= to) {
        return to;
    }
#if defined(__SSE2__)
    if (text.size() >= 16) {
        const char* data = text.data();
        for (; to - from >= 16; from += 16) {
            if (const unsigned mask = Set::Mask(data + from)) {
                return from + static_cast<size_t>(__builtin_ctz(mask));
            }
        }
        if (from == to) {
            return to;
        }
        const size_t block = to >= 16 ? to - 16 : 0;
        const unsigned mask =
            (Set::Mask(data + block) >> (from - block)) & ((1u << (to - from)) - 1);
        return mask != 0 ? from + static_cast<size_t>(__builtin_ctz(mask)) : to;
    }
#endif
    while (from < to && !Set::Has(text[from])) {
        ++from;
    }
    return from;
}

// The text of [from, to), which the caller has found inside text.
std::string_view Slice(std::string_view text, size_t from, size_t to) {
    return std::string_view(text.data() + from, to - from);
}

// The parts of an address as views into its text. A quoted display name is kept with its escapes
// (displayEscaped tells whether it has any), so that only such a name costs a copy of its own.
struct SipParts {
    std::string_view displayName;
    bool displayEscaped = false;
    std::string_view user;
    std::string_view host;
    std::string_view port;
    std::string_view uriRest;      // after the host, inside the brackets
    std::string_view outerParams;  // after the closing bracket
};

// Reads "sip:[user@]host[:port]rest" (scheme optional when allowed) from [begin, end) of text,
// which has no blanks around it.
bool ReadUri(std::string_view text, size_t begin, size_t end, bool acceptWithoutScheme,
             SipParts& parts) {
    if (end - begin >= 4 && (text[begin] | 0x20) == 's' && (text[begin + 1] | 0x20) == 'i' &&
        (text[begin + 2] | 0x20) == 'p' && text[begin + 3] == ':') {
        begin += 4;
    } else if (!acceptWithoutScheme) {
        return false;
    }
    // One walk over the characters that matter finds the user's "@" (the last one before the
    // headers: a host never holds one) and, for the host behind the latest "@", where a plain host
    // ends and whether a character that no host may hold comes before that.
    size_t hostStart = begin;
    size_t hostEnd = std::string_view::npos;
    bool badHost = false;
    size_t mark = FindFirst<UriMark>(text, begin, end);
    for (; mark != end && text[mark] != '?'; mark = FindFirst<UriMark>(text, mark + 1, end)) {
        const char c = text[mark];
        if (c == '@') {
            hostStart = mark + 1;
            hostEnd = std::string_view::npos;
            badHost = false;
        } else if (hostEnd == std::string_view::npos) {
            if (c == ':' || c == ';') {
                hostEnd = mark;
            } else {
                badHost = true;
            }
        }
    }
    if (hostEnd == std::string_view::npos) {
        hostEnd = mark;
    }
    if (hostStart != begin) {
        parts.user = Slice(text, begin, hostStart - 1);
    }
    if (hostStart < end && text[hostStart] == '[') {
        // A bracketed host (IPv6) runs to its closing bracket, whatever stands in between.
        hostEnd = FindFirst<AnyOf<']'>>(text, hostStart, end);
        if (hostEnd == end) {
            return false;
        }
        ++hostEnd;
        if (FindFirst<BadInBracketedHost>(text, hostStart, hostEnd) != hostEnd) {
            return false;
        }
    } else if (badHost || hostEnd == hostStart) {
        return false;
    }
    parts.host = Slice(text, hostStart, hostEnd);
    parts.uriRest = Slice(text, hostEnd, end);
    if (hostEnd != end && text[hostEnd] == ':') {
        const size_t portEnd = FindFirst<AnyOf<';', '?'>>(text, hostEnd + 1, end);
        parts.port = Slice(text, hostEnd + 1, portEnd);
    }
    return true;
}

// Splits the address into views of its text.
bool Split(std::string_view address, bool acceptWithoutScheme, SipParts& parts) {
    size_t begin = 0;
    size_t end = address.size();
    while (begin < end && IsBlank(address[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(address[end - 1])) {
        --end;
    }
    if (begin == end) {
        return false;
    }
    // The bracket that opens the URI is the first one outside a quoted display name.
    size_t open = FindFirst<AnyOf<'<', '"'>>(address, begin, end);
    // The quote that closes the first quoted string, and whether that string holds escapes.
    size_t firstClose = std::string_view::npos;
    bool escaped = false;
    while (open != end && address[open] == '"') {
        size_t close = FindFirst<AnyOf<'"', '\\'>>(address, open + 1, end);
        while (close != end && address[close] == '\\') {
            escaped = escaped || firstClose == std::string_view::npos;
            close = FindFirst<AnyOf<'"', '\\'>>(address, std::min(close + 2, end), end);
        }
        if (close == end) {
            return false;
        }
        if (firstClose == std::string_view::npos) {
            firstClose = close;
        }
        open = FindFirst<AnyOf<'<', '"'>>(address, close + 1, end);
    }
    if (open == end) {
        return ReadUri(address, begin, end, acceptWithoutScheme, parts);
    }
    const size_t close = FindFirst<AnyOf<'>'>>(address, open + 1, end);
    if (close == end) {
        return false;
    }
    // The display name: a quoted string or the bare text. The scan above has paired the quotes, so
    // a quoted one is sound only when its first closing quote is its last character.
    size_t nameEnd = open;
    while (nameEnd > begin && IsBlank(address[nameEnd - 1])) {
        --nameEnd;
    }
    if (nameEnd > begin && address[begin] == '"') {
        if (firstClose != nameEnd - 1) {
            return false;
        }
        parts.displayName = Slice(address, begin + 1, nameEnd - 1);
        parts.displayEscaped = escaped;
    } else {
        parts.displayName = Slice(address, begin, nameEnd);
    }
    size_t uriBegin = open + 1;
    size_t uriEnd = close;
    while (uriBegin < uriEnd && IsBlank(address[uriBegin])) {
        ++uriBegin;
    }
    while (uriEnd > uriBegin && IsBlank(address[uriEnd - 1])) {
        --uriEnd;
    }
    if (!ReadUri(address, uriBegin, uriEnd, acceptWithoutScheme, parts)) {
        return false;
    }
    size_t outer = close + 1;
    while (outer < end && IsBlank(address[outer])) {
        ++outer;
    }
    parts.outerParams = Slice(address, outer, end);
    return FindFirst<AnyOf<'<', '>'>>(address, outer, end) == end;
}

// Writes a quoted display name without its escapes.
void Unescape(std::string_view quoted, std::string& out) {
    out.clear();
    size_t run = 0;
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size()) {
            out.append(quoted.data() + run, i - run);
            out += quoted[++i];
            run = i + 1;
        }
    }
    out.append(quoted.data() + run, quoted.size() - run);
}

// Writes text to out. Appending to the emptied string skips the general replace (and its check
// for overlap, which the caller has made), the larger part of the cost for texts this short.
void Put(std::string& out, std::string_view text) {
    out.clear();
    if (!text.empty()) {
        out.append(text.data(), text.size());
    }
}

// Whether text starts inside the text of out, which writing out would change under it.
bool LiesIn(std::string_view text, const std::string& out) {
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    const auto outStart = reinterpret_cast<std::uintptr_t>(out.data());
    return start - outStart <= out.size();
}

enum class LastPart { Port, Remainder };

// Splits the address into the four outputs (all cleared when it does not split); the last one is
// the port or the whole remainder.
bool SplitInto(std::string_view address, bool acceptWithoutScheme, LastPart lastPart,
               std::string& displayName, std::string& user, std::string& host, std::string& last) {
    if (LiesIn(address, displayName) || LiesIn(address, user) || LiesIn(address, host) ||
        LiesIn(address, last)) {
        const std::string copy(address);
        return SplitInto(copy, acceptWithoutScheme, lastPart, displayName, user, host, last);
    }
    SipParts parts;
    if (!Split(address, acceptWithoutScheme, parts)) {
        displayName.clear();
        user.clear();
        host.clear();
        last.clear();
        return false;
    }
    if (parts.displayEscaped) {
        Unescape(parts.displayName, displayName);
    } else {
        Put(displayName, parts.displayName);
    }
    Put(user, parts.user);
    Put(host, parts.host);
    if (lastPart == LastPart::Port) {
        Put(last, parts.port);
        return true;
    }
    Put(last, parts.uriRest);
    if (!parts.outerParams.empty()) {
        last += '>';
        last += parts.outerParams;
    }
    return true;
}

}  // namespace

bool ParseSIPAddressEx(std::string_view address, std::string& displayName, std::string& user,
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

bool ParseSIPAddress(std::string_view address, std::string& displayName, std::string& user,
                     std::string& host, std::string& port, bool acceptWithoutScheme) {
    return SplitInto(address, acceptWithoutScheme, LastPart::Port, displayName, user, host, port);
}
