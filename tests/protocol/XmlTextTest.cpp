#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

#include "protocol/XmlText.h"

namespace {

// The reference: each replacement repeated, searching again from the start, until its pattern no
// longer occurs.
void ReplaceRepeatedly(std::string& text, const std::string& pattern, const std::string& with) {
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern)) {
        text.replace(at, pattern.size(), with);
    }
}

std::string NaiveUnescape(std::string text) {
    ReplaceRepeatedly(text, "&#13;", "\r");
    ReplaceRepeatedly(text, "&#10;", "\n");
    ReplaceRepeatedly(text, "&amp;", "&");
    ReplaceRepeatedly(text, "&lt;", "<");
    ReplaceRepeatedly(text, "&gt;", ">");
    ReplaceRepeatedly(text, "&amp", "&");
    ReplaceRepeatedly(text, "&lt", "<");
    return text;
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

TEST(XmlTextTest, UnescapeRepeatsEachReplacementFromTheStart) {
    struct Row {
        const char* text;
        const char* expected;
    } rows[] = {
        {"&amp;lt;", "<"},
        {"&amp;amp;", "&"},
        {"&amp;amp;amp;lt;", "<"},
        {"x &amp y", "x & y"},
        {"&ampamp", "&"},
        {"&amplt;", "<;"},
        {"&ampgt;", "&gt;"},
        {"&lt", "<"},
        {"&gt", "&gt"},
        {"&quot;&apos;&#65;", "&quot;&apos;&#65;"},
        {"&amp;#13;", "&#13;"},
        {"&#13;&#10;", "\r\n"},
        {"&&&", "&&&"},
        {"no entities", "no entities"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Unescaped(row.text), row.expected);
        EXPECT_EQ(NaiveUnescape(row.text), row.expected);
    }
}

TEST(XmlTextTest, UnescapeMatchesTheRepeatedAlgorithmOnRandomTexts) {
    // Texts built from the pieces that interact, so that chains and overlaps are common.
    const char* pieces[] = {"&", "amp",   "amp;",  ";",    "lt", "lt;", "gt;", "gt",    "a",
                            "<", "&#13;", "&#10;", "#13;", "#1", "0;",  " ",   "&amp;", "&lt"};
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
    // The repeated-from-the-start form is quadratic here; the linear one handles megabytes.
    std::string text = "&";
    for (int i = 0; i < 500000; ++i) {
        text += "amp;";
    }
    text += "lt;";
    EXPECT_EQ(Unescaped(text), "<");
    std::string many;
    for (int i = 0; i < 200000; ++i) {
        many += "&amp;lt;";
    }
    EXPECT_EQ(Unescaped(many), std::string(200000, '<'));
}

}  // namespace
