// Outside text made valid UTF-8: what each kind of bad sequence becomes.
#include <gtest/gtest.h>

#include <string>

#include "base/Utf8Text.h"

namespace {

// Every expected output below spells a bad byte with this three-byte sequence, so each bad input
// byte grows the text by two bytes.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// Builds text from byte values, so bytes above 0x7F can sit next to letters without a hex escape
// taking in a following hex digit.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (int b : bytes) {
        text += static_cast<char>(b);
    }
    return text;
}

// One input and the two results expected for it: replaced with the default NUL handling, dropped
// with NulCharacter::kDrop.
struct Row {
    const char* what;
    std::string input;
    std::string replaced;  // NUL replaced
    std::string dropped;   // NUL left out
};

// A bad sequence is never replaced as a whole: each of its bytes becomes one replacement, so the
// three bytes E0 80 AF give three, and a cut-short lead followed by a valid sequence keeps that
// valid sequence intact.
TEST(Utf8Text, BadSequencesBecomeOneReplacementPerByte) {
    const Row rows[] = {
        {"empty", "", "", ""},
        {"plain ASCII", "hello, world", "hello, world", "hello, world"},
        {"valid two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"NUL inside", std::string("a\0b", 3), "a" + R + "b", "ab"},
        {"NUL alone", std::string(1, '\0'), R, ""},
        {"stray continuation byte", "a\x80z", "a" + R + "z", "a" + R + "z"},
        {"bytes never used in UTF-8", "\xFE\xFF", R + R, R + R},
        {"lead bytes C0 and C1 (always overlong)", "\xC1\xBF", R + R, R + R},
        {"overlong NUL", "\xC0\x80", R + R, R + R},
        {"overlong slash in three bytes", "\xE0\x80\xAF", R + R + R, R + R + R},
        {"overlong in four bytes", "\xF0\x80\x80\xAF", R + R + R + R, R + R + R + R},
        {"surrogate D800", "\xED\xA0\x80", R + R + R, R + R + R},
        {"surrogate DFFF", "\xED\xBF\xBF", R + R + R, R + R + R},
        {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R, R + R + R + R},
        {"lead byte past F4", "\xF5\x80\x80\x80", R + R + R + R, R + R + R + R},
        {"cut short at the end", "ab\xE2\x82", "ab" + R + R, "ab" + R + R},
        {"cut short before ASCII", "\xE2\x82z", R + R + "z", R + R + "z"},
        {"cut short before a valid sequence", "\xF0\x9F\xC3\xA9", R + R + "\xC3\xA9",
         R + R + "\xC3\xA9"},
        {"a valid sequence right after a bad byte", "\xFF\xE2\x82\xAC", R + "\xE2\x82\xAC",
         R + "\xE2\x82\xAC"},
        {"Latin-1 text", Bytes({'c', 0xE9, 't', 0xE9}), "c" + R + "t" + R, "c" + R + "t" + R},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ValidUtf8(row.input), row.replaced);
        EXPECT_EQ(ValidUtf8(row.input, NulCharacter::kDrop), row.dropped);
        // Both outputs must themselves pass IsValidUtf8, whatever the input was.
        EXPECT_TRUE(IsValidUtf8(row.replaced));
        EXPECT_TRUE(IsValidUtf8(row.dropped));
        // An input counts as valid exactly when the default output equals it. NUL is therefore
        // invalid here, because it is replaced.
        const bool valid = row.replaced == row.input;
        EXPECT_EQ(IsValidUtf8(row.input), valid);
        std::string inPlace = row.input;
        // MakeValidUtf8 returns true only when it had to change the text, and it must leave the
        // same text ValidUtf8 returns.
        EXPECT_EQ(MakeValidUtf8(inPlace), !valid);
        EXPECT_EQ(inPlace, row.replaced);
    }
}

// AppendUtf8 writes the replacement for a surrogate (0xD800) and for anything past 0x10FFFF, the
// largest value that still gets four bytes.
TEST(Utf8Text, CodePointsAreWrittenAsUtf8) {
    const struct {
        uint32_t cp;
        std::string utf8;
    } rows[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, R},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, R},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cp);
        std::string out;
        AppendUtf8(out, row.cp);
        EXPECT_EQ(out, row.utf8);
    }
}

// A long text with one bad byte near its end keeps everything around it.
TEST(Utf8Text, LongTextKeepsAllButTheBadByte) {
    // One 0xFF at offset 99990 in 100000 letters: the output is 100002 bytes, with the replacement
    // at 99990 through 99992 and all 99990 bytes before it unchanged.
    std::string text(100000, 'x');
    text[99990] = '\xFF';
    const std::string valid = ValidUtf8(text);
    ASSERT_EQ(valid.size(), text.size() + 2);
    EXPECT_EQ(valid.substr(99990, 3), R);
    EXPECT_EQ(valid.substr(0, 99990), std::string(99990, 'x'));
}

}  // namespace
