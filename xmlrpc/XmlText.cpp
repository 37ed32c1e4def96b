#include "xmlrpc/XmlText.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/FindByte.h"
#include "base/HexDigit.h"
#include "base/Utf8Text.h"

namespace {

// What escaping adds to each character: "&amp;" and "&#13;" four characters, "&lt;" and "&gt;"
// three, anything else nothing.
constexpr std::array<unsigned char, 256> kEscapeExtra = [] {
    std::array<unsigned char, 256> extra{};
    extra['&'] = 4;
    extra['\r'] = 4;
    extra['<'] = 3;
    extra['>'] = 3;
    return extra;
}();

// Inlined with the prefix's length known, the compare is a word or two rather than a call.
[[gnu::always_inline]] inline bool Starts(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// A character reference may name any character but NUL, a surrogate, U+FFFE and U+FFFF, up to
// U+10FFFF: what XML 1.1 lets a reference name (1.0 names fewer).
bool IsReferable(uint32_t code) {
    return (code >= 0x1 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
           (code >= 0x10000 && code <= 0x10FFFF);
}

// "#" digits ";" or "#x" hex digits ";" at the start of rest: the bytes it takes, with the
// character written at out; 0 when it names no character.
size_t ReadCharacterReference(std::string_view rest, char* out, size_t& written) {
    const NumericReference reference = ReadNumericReference(rest, "x");
    if (reference.digits == 0 || !reference.ended || !IsReferable(reference.code)) {
        return 0;
    }
    written = EncodeUtf8(reference.code, out);
    return reference.length;
}

// The reference that follows an "&" at the start of rest: the bytes it takes, with what it
// stands for written at out (at most four bytes, never more than the reference and its "&");
// 0 when there is none, and the "&" then stands for itself.
size_t ReadReference(std::string_view rest, char* out, size_t& written) {
    struct Named {
        std::string_view name;
        char character;
    };
    // The writers of the exchange leave out the semicolon of "&amp" and "&lt" at times: those
    // two read as ever without it.
    static constexpr Named kNamed[] = {{"amp;", '&'},   {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'},
                                       {"apos;", '\''}, {"amp", '&'}, {"lt", '<'}};
    if (Starts(rest, "#")) {
        return ReadCharacterReference(rest, out, written);
    }
    for (const Named& named : kNamed) {
        if (Starts(rest, named.name)) {
            out[0] = named.character;
            written = 1;
            return named.name.size();
        }
    }
    return 0;
}

#if defined(__SSE2__)
// The escaping characters among the sixteen bytes at p, one bit each.
inline unsigned EscapingBytes(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>'))));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
}

size_t ExtraOf(const char* p, unsigned found) {
    size_t extra = 0;
    while (found != 0) {
        extra += kEscapeExtra[static_cast<unsigned char>(p[__builtin_ctz(found)])];
        found &= found - 1;
    }
    return extra;
}
#endif

}  // namespace

NumericReference ReadNumericReference(std::string_view rest, std::string_view hexMarks) {
    NumericReference reference;
    if (rest.empty() || rest[0] != '#') {
        return reference;
    }
    size_t at = 1;
    if (at < rest.size() && hexMarks.find(rest[at]) != std::string_view::npos) {
        reference.hex = true;
        ++at;
    }
    const uint32_t base = reference.hex ? 16 : 10;
    for (; at < rest.size(); ++at) {
        const char c = rest[at];
        const int digit = reference.hex ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) {
            break;
        }
        ++reference.digits;
        // A value past the Unicode range only needs to stay past it, however many digits follow.
        if (reference.code <= kLargestCodePoint) {
            reference.code = reference.code * base + static_cast<uint32_t>(digit);
        }
    }
    reference.ended = at < rest.size() && rest[at] == ';';
    reference.length = at + (reference.ended ? 1 : 0);
    return reference;
}

size_t EscapedXmlTextSize(std::string_view text) {
    size_t extra = 0;
    const char* q = text.data();
    const char* const end = q + text.size();
#if defined(__SSE2__)
    // Sixteen bytes at a time: most blocks hold nothing to escape, and the rest only a few. The
    // last few bytes of a long text are taken with the sixteen that end the text, leaving out
    // those already counted.
    if (text.size() >= 16) {
        for (; end - q >= 16; q += 16) {
            extra += ExtraOf(q, EscapingBytes(q));
        }
        if (q != end) {
            const auto counted = static_cast<unsigned>(16 - (end - q));
            extra += ExtraOf(end - 16, EscapingBytes(end - 16) & (~0u << counted));
        }
        return text.size() + extra;
    }
#endif
    for (; q != end; ++q) {
        extra += kEscapeExtra[static_cast<unsigned char>(*q)];
    }
    return text.size() + extra;
}

void AppendEscapedXmlText(std::string& out, std::string_view text) {
    // Most texts (numbers, addresses) hold nothing to escape and go in one piece; the others are
    // measured first, so the output grows once and is filled in place.
    const size_t escapedSize = EscapedXmlTextSize(text);
    if (escapedSize == text.size()) {
        out.append(text);
        return;
    }
    const size_t at = out.size();
    out.resize(at + escapedSize);
    char* to = out.data() + at;
    for (const char c : text) {
        if (kEscapeExtra[static_cast<unsigned char>(c)] == 0) {
            *to++ = c;
            continue;
        }
        switch (c) {
            case '&':
                std::memcpy(to, "&amp;", 5);
                to += 5;
                break;
            case '<':
                std::memcpy(to, "&lt;", 4);
                to += 4;
                break;
            case '>':
                std::memcpy(to, "&gt;", 4);
                to += 4;
                break;
            default:
                std::memcpy(to, "&#13;", 5);
                to += 5;
                break;
        }
    }
}

void EscapeXmlText(std::string& text) {
    if (EscapedXmlTextSize(text) == text.size()) {
        return;
    }
    std::string escaped;
    AppendEscapedXmlText(escaped, text);
    text.swap(escaped);
}

void UnescapeXmlText(std::string& text) {
    // Most texts hold no reference at all: a short one is searched inline.
    char* const data = text.data();
    const size_t n = text.size();
    size_t at = static_cast<size_t>(FindByte(data, data + n, '&') - data);
    size_t out = at;
    // Decoded in place: what a reference stands for is never longer than the reference.
    while (at < n) {
        char decoded[4];
        size_t written = 0;
        const size_t taken =
            ReadReference(std::string_view(data + at + 1, n - at - 1), decoded, written);
        if (taken == 0) {
            data[out++] = '&';
            ++at;
        } else {
            std::memcpy(data + out, decoded, written);
            out += written;
            at += 1 + taken;
        }
        const size_t plain = static_cast<size_t>(FindByte(data + at, data + n, '&') - (data + at));
        if (out != at) {
            std::memmove(data + out, data + at, plain);
        }
        out += plain;
        at += plain;
    }
    text.resize(out);
}
