#include "protocol/XmlText.h"

#include <cstring>

#include "base/FindByte.h"

namespace {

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

}  // namespace

void AppendEscapedXmlText(std::string& out, std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* entity;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '\r':
                entity = "&#13;";
                break;
            default:
                continue;
        }
        out.append(text.data() + start, i - start);
        out += entity;
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

void EscapeXmlText(std::string& text) {
    if (text.find_first_of("&<>\r") == std::string::npos) {
        return;
    }
    std::string escaped;
    escaped.reserve(text.size() + 16);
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
