/*
 * Checks that DecodeHtmlEntities turns named, decimal and hexadecimal references into UTF-8 text
 * and that its output is always valid UTF-8 without NUL bytes. Each table row gives an input, the
 * exact expected output and the expected return value, and both are checked. DecodeEntityStream is
 * checked separately: it decodes references but passes other bytes through unchanged.
 */
#include "callcontrol/DecodeHtmlEntities.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// What an invalid number or invalid input byte turns into, as the second table's rows show.
const std::string kReplacement = "\xEF\xBF\xBD";

// what labels the row in failure traces; result is the value DecodeHtmlEntities must return.
struct Row {
    const char* what;
    std::string input;
    std::string output;
    bool result;
};

TEST(DecodeHtmlEntities, ReferencesBecomeUtf8Text) {
    // Unknown, miscased or unfinished names stay as written, while a number reference that is not
    // ended by a semicolon is dropped, along with its digits. Only two rows expect false: the
    // empty input, and an input that is nothing but an unfinished number, whose output is the
    // input unchanged.
    const Row rows[] = {
        {"named", "Caf&eacute;", "Caf\xC3\xA9", true},
        {"decimal", "Caf&#233;", "Caf\xC3\xA9", true},
        {"hexadecimal", "Caf&#xE9;", "Caf\xC3\xA9", true},
        {"hexadecimal with capital X and digits", "&#XeA;", "\xC3\xAA", true},
        {"first entry of the table", "a&nbsp;b",
         "a\xC2\xA0"
         "b",
         true},
        {"last entry of the table", "&euro;5",
         "\xE2\x82\xAC"
         "5",
         true},
        {"name with a digit", "x&sup2;", "x\xC2\xB2", true},
        {"markup characters", "&lt;b&gt; &quot;&amp;", "<b> \"&", true},
        {"capital and small names differ", "&Eacute;&eacute;", "\xC3\x89\xC3\xA9", true},
        {"output is not decoded again", "&amp;lt;", "&lt;", true},
        {"name in other letter case", "&Amp;", "&Amp;", true},
        {"name in no row", "&bogus;", "&bogus;", true},
        {"angle sign is not in the table", "&ang;", "&ang;", true},
        {"ampersand before a blank", "R & D", "R & D", true},
        {"ampersand before an ampersand", "&&amp;", "&&", true},
        {"name cut by another reference", "&ab&amp;", "&ab&", true},
        {"decimal without semicolon is dropped", "&#65 x", " x", true},
        {"decimal with semicolon", "&#65;", "A", true},
        {"hexadecimal with semicolon", "&#x41;", "A", true},
        {"number sign without digits is dropped", "a&#;b", "a;b", true},
        {"hexadecimal cut by a letter", "&#x4g;", "g;", true},
        {"text ending with an ampersand", "Tom &", "Tom &", true},
        {"text ending with an unfinished name", "Tom &amp", "Tom &amp", true},
        {"text ending with an unfinished number", "Tom &#12", "Tom ", true},
        {"plain UTF-8 passes", "Zo\xC3\xAB M\xC3\xBCller", "Zo\xC3\xAB M\xC3\xBCller", true},
        {"empty input", "", "", false},
        {"only an unfinished number", "&#12", "&#12", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Presetting the output to "previous" shows that the function replaces the output rather
        // than appending to it; even the empty input must leave "".
        std::string output = "previous";
        EXPECT_EQ(DecodeHtmlEntities(row.input, output), row.result);
        EXPECT_EQ(output, row.output);
    }
}

// Text that could not be shown or stored as it is comes out as valid UTF-8 without NULs.
TEST(DecodeHtmlEntities, OutputIsAlwaysValidUtf8WithoutNul) {
    // Every row here expects true: each bad or NUL byte is replaced or left out, and decoding
    // still succeeds.
    const Row rows[] = {
        {"code point 0 is left out, the rest stays", "A&#0;B", "AB", true},
        {"empty hexadecimal is code point 0", "x&#x;y", "xy", true},
        {"only code point 0", "&#0;", "", true},
        {"code point beyond 16 bits keeps its value", "&#128512;", "\xF0\x9F\x98\x80", true},
        {"largest code point", "&#x10FFFF;", "\xF4\x8F\xBF\xBF", true},
        {"past the Unicode range", "&#x110000;", kReplacement, true},
        {"huge number", "&#99999999999999999999;", kReplacement, true},
        {"surrogate", "&#xD800;", kReplacement, true},
        {"stray byte",
         "a\xFF"
         "b",
         "a" + kReplacement + "b", true},
        {"overlong NUL", std::string("\xC0\x80", 2), kReplacement + kReplacement, true},
        {"cut sequence at the end", "ab\xE2\x82", "ab" + kReplacement + kReplacement, true},
        {"literal NUL", std::string("a\0b", 3), "ab", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string output;
        EXPECT_EQ(DecodeHtmlEntities(row.input, output), row.result);
        EXPECT_EQ(output, row.output);
    }
}

TEST(DecodeHtmlEntities, LongTextIsKeptWhole) {
    std::string input;
    std::string expected;
    // 700 repetitions give 5600 input bytes and 1400 output bytes, enough to show that long text
    // is not cut short.
    for (int i = 0; i < 700; ++i) {
        input += "&eacute;";
        expected += "\xC3\xA9";
    }
    std::string output;
    EXPECT_TRUE(DecodeHtmlEntities(input, output));
    EXPECT_EQ(output, expected);
}

TEST(DecodeEntityStream, CopiesOtherBytesAsTheyAre) {
    // The input is 11 bytes (1 + 4 + 5 + 1). The expected output needs an explicit length of 4
    // because it holds a NUL: the stream keeps code point 0 and the stray bytes that
    // DecodeHtmlEntities would replace or drop.
    std::istringstream in(std::string("\xFF&#0;&amp;\x80", 11));
    std::ostringstream out;
    DecodeEntityStream(in, out);
    EXPECT_EQ(out.str(), std::string("\xFF\0&\x80", 4));
}

}  // namespace
