#include "protocol/XmlText.h"

namespace {

// "&" followed by any number of repetitions of tail collapses to a single "&": replacing
// "&" + tail by "&" can only create a new match at the same "&", never before it.
void CollapseAmpersandRuns(std::string& text, std::string_view tail) {
    size_t in = text.find('&');
    if (in == std::string::npos) {
        return;
    }
    size_t out = in;
    const size_t n = text.size();
    while (in < n) {
        char c = text[in];
        text[out++] = c;
        ++in;
        if (c == '&') {
            while (text.compare(in, tail.size(), tail) == 0 && n - in >= tail.size()) {
                in += tail.size();
            }
        }
    }
    text.resize(out);
}

// Replacing pattern (which starts with "&") by a character that is not "&" never creates a new
// match, so one left-to-right pass gives the repeated-from-the-start result.
void ReplaceOnePass(std::string& text, std::string_view pattern, char replacement) {
    size_t in = text.find(pattern);
    if (in == std::string::npos) {
        return;
    }
    size_t out = in;
    const size_t n = text.size();
    while (in < n) {
        if (text[in] == '&' && text.compare(in, pattern.size(), pattern) == 0) {
            text[out++] = replacement;
            in += pattern.size();
        } else {
            text[out++] = text[in++];
        }
    }
    text.resize(out);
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
    if (text.find('&') == std::string::npos) {
        return;
    }
    ReplaceOnePass(text, "&#13;", '\r');
    ReplaceOnePass(text, "&#10;", '\n');
    CollapseAmpersandRuns(text, "amp;");
    ReplaceOnePass(text, "&lt;", '<');
    ReplaceOnePass(text, "&gt;", '>');
    CollapseAmpersandRuns(text, "amp");
    ReplaceOnePass(text, "&lt", '<');
}
