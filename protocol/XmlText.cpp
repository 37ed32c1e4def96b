#include "protocol/XmlText.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/FindByte.h"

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

void StripRepeated(std::string_view& text, std::string_view prefix) {
    while (Starts(text, prefix)) {
        text.remove_prefix(prefix.size());
    }
}

// Decodes one "&" and the text up to the next "&" (rest). No pattern holds an "&" after its
// first character, so every replacement of the repeated-from-the-start algorithm lies inside one
// such segment, and the segments can be decoded one by one, each in the order of the passes.
// Returns the decoded length written at out (never longer than the segment).
size_t DecodeSegment(std::string_view rest, char* out) {
    char replacement = 0;
    if (Starts(rest, "#13;")) {
        replacement = '\r';
        rest.remove_prefix(4);
    } else if (Starts(rest, "#10;")) {
        replacement = '\n';
        rest.remove_prefix(4);
    } else {
        StripRepeated(rest, "amp;");
        if (Starts(rest, "lt;")) {
            replacement = '<';
            rest.remove_prefix(3);
        } else if (Starts(rest, "gt;")) {
            replacement = '>';
            rest.remove_prefix(3);
        } else {
            StripRepeated(rest, "amp");
            if (Starts(rest, "lt")) {
                replacement = '<';
                rest.remove_prefix(2);
            }
        }
    }
    out[0] = replacement != 0 ? replacement : '&';
    // Moving left within the same buffer: the source never lies before the destination.
    std::memmove(out + 1, rest.data(), rest.size());
    return 1 + rest.size();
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
    // Most texts hold no entity at all: a short one is searched inline.
    const char* first = FindByte(text.data(), text.data() + text.size(), '&');
    if (first == text.data() + text.size()) {
        return;
    }
    size_t at = static_cast<size_t>(first - text.data());
    char* data = text.data();
    const size_t n = text.size();
    size_t out = at;
    while (at < n) {
        size_t next = text.find('&', at + 1);
        if (next == std::string::npos) {
            next = n;
        }
        out += DecodeSegment(std::string_view(data + at + 1, next - at - 1), data + out);
        at = next;
    }
    text.resize(out);
}
