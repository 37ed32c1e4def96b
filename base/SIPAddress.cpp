#include "base/SIPAddress.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every character the split looks at: blanks, quotes, brackets, "@", ":", ";", "?", "\\" and "]".
// A few others pass too ('!', '=', control characters), which the searches step over.
constexpr bool MayMatter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= '"' || static_cast<unsigned char>(u - ':') <= '@' - ':' ||
           static_cast<unsigned char>(u - '\\') <= ']' - '\\';
}

// A set of characters to search for; each one is one that MayMatter.
template <char... Cs>
struct AnyOf {
    static_assert((MayMatter(Cs) && ...), "a search would step over the character");

    static bool Has(char c) { return kTable.in[static_cast<unsigned char>(c)]; }

private:
    struct Table {
        bool in[256] = {};
        constexpr Table() { ((in[static_cast<unsigned char>(Cs)] = true), ...); }
    };
    static constexpr Table kTable{};
};

using Blank = AnyOf<' ', '\t', '\r', '\n'>;
// What a URI walk stops at: the user's "@", the headers, the end of a plain host and what no host
// may hold.
using UriMark = AnyOf<'@', '?', ':', ';', ' ', '\t', '\r', '\n', '<', '>', '"'>;
using BadInBracketedHost = AnyOf<' ', '\t', '\r', '\n', '<', '>', '"', '@'>;

// Where in an address the characters that may matter stand. Addresses are a few dozen bytes: one
// look at the whole text, sixteen bytes at a time, marks them all, and every search after that
// only visits the marks, where a library search would cost more to call than to run. A longer text
// is searched byte by byte.
class Marks {
public:
    explicit Marks(std::string_view text) : text_(text), marked_(text.size() <= 64) {
        if (!marked_) {
            return;
        }
        const char* data = text.data();
        const size_t size = text.size();
#if defined(__SSE2__)
        if (size >= 16) {
            // The last block is the sixteen bytes that end the text, overlapping the one before.
            for (size_t block = 0; block < size; block += 16) {
                const size_t at = std::min(block, size - 16);
                bits_ |= uint64_t{Block(data + at)} << at;
            }
            return;
        }
#endif
        for (size_t i = 0; i < size; ++i) {
            bits_ |= uint64_t{MayMatter(data[i])} << i;
        }
    }

    // The first position in [from, to) holding a character of Set, or to.
    template <class Set>
    size_t First(size_t from, size_t to) const {
        if (from >= to) {
            return to;
        }
        if (!marked_) {
            while (from < to && !Set::Has(text_[from])) {
                ++from;
            }
            return from;
        }
        uint64_t bits = bits_ & (~uint64_t{0} >> (64 - to)) & (~uint64_t{0} << from);
        for (; bits != 0; bits &= bits - 1) {
            const auto at = static_cast<size_t>(__builtin_ctzll(bits));
            if (Set::Has(text_[at])) {
                return at;
            }
        }
        return to;
    }

private:
#if defined(__SSE2__)
    // MayMatter for the sixteen bytes at p, one bit each.
    static unsigned Block(const char* p) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto within = [&bytes](char low, char high) {
            const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(low));
            return _mm_cmpeq_epi8(
                _mm_min_epu8(offset, _mm_set1_epi8(static_cast<char>(high - low))), offset);
        };
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(within('\0', '"'), within(':', '@')), within('\\', ']'))));
    }
#endif

    std::string_view text_;
    bool marked_;
    uint64_t bits_ = 0;
};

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
// which has no blanks around it. Kept inside the split: for an address this short, a call of its
// own costs about as much as the walk.
[[gnu::always_inline]] inline bool ReadUri(std::string_view text, const Marks& marks, size_t begin,
                                           size_t end, bool acceptWithoutScheme, SipParts& parts) {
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
    size_t mark = marks.First<UriMark>(begin, end);
    for (; mark != end && text[mark] != '?'; mark = marks.First<UriMark>(mark + 1, end)) {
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
        hostEnd = marks.First<AnyOf<']'>>(hostStart, end);
        if (hostEnd == end) {
            return false;
        }
        ++hostEnd;
        if (marks.First<BadInBracketedHost>(hostStart, hostEnd) != hostEnd) {
            return false;
        }
    } else if (badHost || hostEnd == hostStart) {
        return false;
    }
    parts.host = Slice(text, hostStart, hostEnd);
    parts.uriRest = Slice(text, hostEnd, end);
    if (hostEnd != end && text[hostEnd] == ':') {
        const size_t portEnd = marks.First<AnyOf<';', '?'>>(hostEnd + 1, end);
        parts.port = Slice(text, hostEnd + 1, portEnd);
    }
    return true;
}

// Reads what follows the URI's opening bracket at open, up to the end of the trimmed address
// [open, end): the URI up to its closing bracket, and the header parameters after it.
bool ReadBracketedUri(std::string_view address, const Marks& marks, size_t open, size_t end,
                      bool acceptWithoutScheme, SipParts& parts) {
    const size_t close = marks.First<AnyOf<'>'>>(open + 1, end);
    if (close == end) {
        return false;
    }
    size_t uriBegin = open + 1;
    size_t uriEnd = close;
    while (uriBegin < uriEnd && Blank::Has(address[uriBegin])) {
        ++uriBegin;
    }
    while (uriEnd > uriBegin && Blank::Has(address[uriEnd - 1])) {
        --uriEnd;
    }
    if (!ReadUri(address, marks, uriBegin, uriEnd, acceptWithoutScheme, parts)) {
        return false;
    }
    size_t outer = close + 1;
    while (outer < end && Blank::Has(address[outer])) {
        ++outer;
    }
    parts.outerParams = Slice(address, outer, end);
    return marks.First<AnyOf<'<', '>'>>(outer, end) == end;
}

// A name-addr whose display name is no quoted string SIP reads (a quote inside it left without
// its backslash, as some exchanges write a name that holds quotes: "Ann "Baker""<sip:...>). The
// name is taken as it was sent: the text before the URI's bracket (the last "<"), without the
// blanks around it and, when it has them, the quotes that enclose it; nothing inside is unescaped.
// The URI must still split.
bool SplitWithNameAsSent(std::string_view address, const Marks& marks, size_t begin, size_t end,
                         bool acceptWithoutScheme, SipParts& parts) {
    parts = SipParts();
    size_t open = end;
    for (size_t i = end; i > begin; --i) {
        if (address[i - 1] == '<') {
            open = i - 1;
            break;
        }
    }
    if (open == end) {
        return false;
    }
    size_t nameBegin = begin;
    size_t nameEnd = open;
    while (nameEnd > nameBegin && Blank::Has(address[nameEnd - 1])) {
        --nameEnd;
    }
    if (nameEnd - nameBegin >= 2 && address[nameBegin] == '"' && address[nameEnd - 1] == '"') {
        ++nameBegin;
        --nameEnd;
    }
    parts.displayName = Slice(address, nameBegin, nameEnd);
    return ReadBracketedUri(address, marks, open, end, acceptWithoutScheme, parts);
}

// Splits the address into views of its text.
bool Split(std::string_view address, bool acceptWithoutScheme, SipParts& parts) {
    size_t begin = 0;
    size_t end = address.size();
    while (begin < end && Blank::Has(address[begin])) {
        ++begin;
    }
    while (end > begin && Blank::Has(address[end - 1])) {
        --end;
    }
    if (begin == end) {
        return false;
    }
    const Marks marks(address);
    // The bracket that opens the URI is the first one outside a quoted display name.
    size_t open = marks.First<AnyOf<'<', '"'>>(begin, end);
    // The quote that closes the first quoted string, and whether that string holds escapes.
    size_t firstClose = std::string_view::npos;
    bool escaped = false;
    while (open != end && address[open] == '"') {
        size_t close = marks.First<AnyOf<'"', '\\'>>(open + 1, end);
        while (close != end && address[close] == '\\') {
            escaped = escaped || firstClose == std::string_view::npos;
            close = marks.First<AnyOf<'"', '\\'>>(std::min(close + 2, end), end);
        }
        if (close == end) {
            return SplitWithNameAsSent(address, marks, begin, end, acceptWithoutScheme, parts);
        }
        if (firstClose == std::string_view::npos) {
            firstClose = close;
        }
        open = marks.First<AnyOf<'<', '"'>>(close + 1, end);
    }
    if (open == end) {
        return ReadUri(address, marks, begin, end, acceptWithoutScheme, parts);
    }
    // The display name: a quoted string or the bare text. The scan above has paired the quotes, so
    // a quoted one is sound only when its first closing quote is its last character.
    size_t nameEnd = open;
    while (nameEnd > begin && Blank::Has(address[nameEnd - 1])) {
        --nameEnd;
    }
    if (nameEnd > begin && address[begin] == '"') {
        if (firstClose != nameEnd - 1) {
            return SplitWithNameAsSent(address, marks, begin, end, acceptWithoutScheme, parts);
        }
        parts.displayName = Slice(address, begin + 1, nameEnd - 1);
        parts.displayEscaped = escaped;
    } else {
        parts.displayName = Slice(address, begin, nameEnd);
    }
    return ReadBracketedUri(address, marks, open, end, acceptWithoutScheme, parts);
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
