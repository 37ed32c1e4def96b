#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "base/Utf8Text.h"
#include "xmlrpc/XmlText.h"

namespace {

// The reference reader, written for clarity: at each "&", the longest reading the rules allow,
// else the "&" itself.
std::string NaiveUnescape(const std::string& text) {
    const std::pair<std::string, std::string> named[] = {
        {"&amp;", "&"},  {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
        {"&apos;", "'"}, {"&amp", "&"}, {"&lt", "<"}};
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '&') {
            out += text[at++];
            continue;
        }
        bool read = false;
        if (text.compare(at, 2, "&#") == 0) {
            const bool hex = text.compare(at, 3, "&#x") == 0;
            const size_t first = at + (hex ? 3 : 2);
            const size_t end =
                text.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789", first);
            if (end != std::string::npos && end > first && text[end] == ';') {
                const std::string digits = text.substr(first, end - first);
                // Leading zeros name nothing more; past seven significant digits the value is
                // out of range either way.
                const size_t significant = std::min(digits.find_first_not_of('0'), digits.size());
                const std::string kept = digits.substr(significant);
                const unsigned long code = kept.empty() ? 0
                                           : kept.size() > 7
                                               ? 0x110000
                                               : std::stoul(kept, nullptr, hex ? 16 : 10);
                const bool character = (code >= 1 && code <= 0xD7FF) ||
                                       (code >= 0xE000 && code <= 0xFFFD) ||
                                       (code >= 0x10000 && code <= 0x10FFFF);
                if (character) {
                    AppendUtf8(out, static_cast<uint32_t>(code));
                    at = end + 1;
                    read = true;
                }
            }
        } else {
            for (const auto& [entity, character] : named) {
                if (text.compare(at, entity.size(), entity) == 0) {
                    out += character;
                    at += entity.size();
                    read = true;
                    break;
                }
            }
        }
        if (!read) {
            out += text[at++];
        }
    }
    return out;
}

std::string Unescaped(std::string text) {
    UnescapeXmlText(text);
    return text;
}

std::string Escaped(std::string text) {
    EscapeXmlText(text);
    return text;
}

// The reference: one character at a time.
std::string NaiveEscape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '\r':
                escaped += "&#13;";
                break;
            default:
                escaped += c;
                break;
        }
    }
    return escaped;
}

// Every way of escaping a text agrees with the reference, and the measured length with the text.
void ExpectEscapedLikeTheReference(const std::string& text) {
    const std::string expected = NaiveEscape(text);
    EXPECT_EQ(EscapedXmlTextSize(text), expected.size());
    EXPECT_EQ(Escaped(text), expected);
    std::string appended = "kept";
    AppendEscapedXmlText(appended, text);
    EXPECT_EQ(appended, "kept" + expected);
}

TEST(XmlTextTest, EscapeAndUnescapeTable) {
    struct Row {
        const char* raw;
        const char* escaped;
    } rows[] = {
        {"a<b&c", "a&lt;b&amp;c"},
        {"\"quoted\" 'single'", "\"quoted\" 'single'"},
        {"x>y", "x&gt;y"},
        {"line\r\nnext\r\n\r\nend", "line&#13;\nnext&#13;\n&#13;\nend"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(Escaped(row.raw), row.escaped);
        EXPECT_EQ(Unescaped(row.escaped), row.raw);
    }
    // An escaped text never holds CR LF CR LF, whatever the input.
    EXPECT_EQ(Escaped("a\r\n\r\nb").find("\r\n\r\n"), std::string::npos);
}

// Texts are looked at sixteen bytes at a time, the last bytes of a long one together with the
// bytes before them: an escaping character at any place of a text of any length counts once.
TEST(XmlTextTest, EscapesEveryCharacterWhereverItStands) {
    for (size_t length = 1; length <= 50; ++length) {
        for (size_t at = 0; at < length; ++at) {
            for (char special : {'&', '<', '>', '\r'}) {
                std::string text(length, 'x');
                text[at] = special;
                SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at);
                ExpectEscapedLikeTheReference(text);
            }
        }
    }
    std::mt19937 random(20241213);
    const char alphabet[] = {'a', '&', '<', '>', '\r', '\n', '"', ' '};
    std::uniform_int_distribution<size_t> pick(0, std::size(alphabet) - 1);
    std::uniform_int_distribution<int> length(0, 70);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += alphabet[pick(random)];
        }
        SCOPED_TRACE(text);
        ExpectEscapedLikeTheReference(text);
    }
}

// Texts read as XML reads them; what the exchange's own writer sends (the three entities it
// escapes with, CR and LF by number, "&amp" and "&lt" without their semicolon) reads as ever.
TEST(XmlTextTest, UnescapeReadsEachReferenceOnceAsXmlDoes) {
    struct Row {
        const char* text;
        const char* expected;
    } rows[] = {
        {"a&lt;b&amp;c&gt;d", "a<b&c>d"},
        {"&#13;&#10;", "\r\n"},
        {"x &amp y", "x & y"},
        {"&lt", "<"},
        {"&quot;Operator&quot; 200", "\"Operator\" 200"},
        {"O&apos;Brien", "O'Brien"},
        {"&#65;&#x42;&#x0063;&#0000068;", "ABcD"},
        {"caf&#233; caf&#xE9; caf&#xe9;", "caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9"},
        {"&#x20AC;", "\xE2\x82\xAC"},
        {"&#x1F600;&#128512;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        // What a reference stands for is text, not read again.
        {"&amp;lt;", "&lt;"},
        {"&amp;amp;", "&amp;"},
        {"&amp;quot;", "&quot;"},
        {"&amp;#65;", "&#65;"},
        {"&#38;lt;", "&lt;"},
        {"&ampamp", "&amp"},
        {"&amplt;", "&lt;"},
        // No character: the text stays as it is.
        {"&#0;", "&#0;"},
        {"&#x0;", "&#x0;"},
        {"&#xD800;&#xDFFF;", "&#xD800;&#xDFFF;"},
        {"&#xFFFE;&#65535;", "&#xFFFE;&#65535;"},
        {"&#x110000;&#1114112;", "&#x110000;&#1114112;"},
        {"&#99999999999999999999999;", "&#99999999999999999999999;"},
        {"&#xFFFFFFFF00000041;", "&#xFFFFFFFF00000041;"},
        {"&#X41;", "&#X41;"},
        {"&#;&#x;", "&#;&#x;"},
        {"&#65 &#x41", "&#65 &#x41"},
        {"&#6a;", "&#6a;"},
        {"&Quot;&QUOT;&eacute;&nbsp;", "&Quot;&QUOT;&eacute;&nbsp;"},
        {"&gt", "&gt"},
        {"&&&", "&&&"},
        {"&", "&"},
        {"&#", "&#"},
        {"no entities", "no entities"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Unescaped(row.text), row.expected);
        EXPECT_EQ(NaiveUnescape(row.text), row.expected);
    }
}

TEST(XmlTextTest, UnescapeMatchesTheReferenceReaderOnRandomTexts) {
    // Texts built from the pieces that interact, so that chains, overlaps and references cut
    // short are common.
    const char* pieces[] = {"&",    "amp",    "amp;",   ";",   "lt",    "lt;",   "gt;",  "gt",
                            "a",    "<",      "#",      "#x",  "&#13;", "&#10;", "#13;", "#1",
                            "0;",   " ",      "&amp;",  "&lt", "quot;", "apos;", "&#x",  "41;",
                            "D800", "10FFFF", "110000", "e9;", "0000",  "F"};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 50000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += pieces[piece(random)];
        }
        ASSERT_EQ(Unescaped(text), NaiveUnescape(text)) << text;
    }
}

TEST(XmlTextTest, UnescapeIsLinearOnLongChains) {
    // Chains read once, and long digit runs are given up past the largest character: a text of
    // megabytes reads in one pass.
    std::string text = "&";
    for (int i = 0; i < 500000; ++i) {
        text += "amp;";
    }
    text += "lt;";
    std::string expected = "&";
    for (int i = 1; i < 500000; ++i) {
        expected += "amp;";
    }
    expected += "lt;";
    EXPECT_EQ(Unescaped(text), expected);
    std::string many;
    std::string manyRead;
    for (int i = 0; i < 200000; ++i) {
        many += "&amp;lt;";
        manyRead += "&lt;";
    }
    EXPECT_EQ(Unescaped(many), manyRead);
    const std::string digits = "&#" + std::string(2000000, '0') + "65;";
    EXPECT_EQ(Unescaped(digits), "A");
}

}  // namespace
