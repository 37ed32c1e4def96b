/*
 * Checks, table by table, the pieces an update check is built from: comparing a fetched version
 * with the console's own, widening the own version to four numbers, decoding Base64 into a bounded
 * buffer, the RC4 cipher and its hexadecimal keys, splitting a deciphered description into a
 * version line and a digest line, matching a file's digest, and naming updater status codes. The
 * Rc4 test ties the cipher to the decoder, because Decrypt must turn Base64::Encode of an
 * enciphered text back into that text. Each table row runs under SCOPED_TRACE so a failure names
 * its input.
 */
#include <gtest/gtest.h>

#include "base/Base64.h"
#include "update/CompareVersions.h"
#include "update/FileDigest.h"
#include "update/UpdateDescription.h"
#include "update/UpdaterStatus.h"

namespace {

using UpdateDescription::CipherKey;

// Dereferences the optional without a check; these digits are valid, as
// KeysFromTheirHexadecimalSettings shows for the same key and IV.
CipherKey TestKey() {
    return *CipherKey::FromHex("0102030405060708090a0b0c0d0e0f10", "a1832b0f7879287e");
}

TEST(CompareVersions, NewerEqualOlderAndMalformed) {
    struct Row {
        const char* fresh;
        const char* current;
        int result;
    };
    const Row rows[] = {
        {"2.3.40.501", "2.3.40.500", 1},
        {"2.3.40.500", "2.3.40.500", 0},
        {"2.3.40.499", "2.3.40.500", -1},
        {"3.0.0.0", "2.99.99.99", 1},
        {"2.3.41.0", "2.3.40.999", 1},
        {"2.03.40.500", "2.3.40.500", 0},                // leading zeros count for nothing
        {"2.3.40.18446744073709551616", "2.3.40.1", 1},  // no overflow on long numbers
        {"2..3.40.501", "2.3.40.500", 1},                // empty pieces are skipped
        {"2.4", "2.3.40.500", -1},                       // fewer than four numbers
        {"", "2.3.40.500", -1},
        {"...", "2.3.40.500", -1},
        {"2.3.40.500.1", "2.3.40.500", -3},  // a fifth piece
        {"2.3.40.5a", "2.3.40.500", -3},
        {"2.3.40.-5", "2.3.40.500", -3},
        {"2.3.40.501", "2.3", -2},  // an own version of two numbers never updates
        {"2.3.40.501", "", -2},
        {"2.3.40.501", "2.3.40.500.1", -3},
        {"2.3.40.501", "2.3.x.500", -3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fresh) + " vs " + row.current);
        EXPECT_EQ(row.result, CompareVersions(row.fresh, row.current));
    }
}

// The console's own version, as short as its package spells it, compares as four numbers.
TEST(CompareVersions, TheOwnVersionComparesAsFourNumbers) {
    struct Row {
        const char* own;
        const char* four;
    };
    // Each row pads the own version with ".0" pieces up to four numbers; an empty or non-numeric
    // version comes back unchanged.
    const Row rows[] =
        {
            {"1.0.0", "1.0.0.0"}, {"1.0", "1.0.0.0"},           {"1.0.1", "1.0.1.0"},
            {"3", "3.0.0.0"},     {"2.3.40.500", "2.3.40.500"}, {"", ""},
            {"1.x", "1.x"},  // not a version: left for the comparison to refuse
        };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.own);
        EXPECT_EQ(row.four, AsFourPartVersion(row.own));
    }
    // Widened, an own 1.0.0 compares normally, where as it stands it would count as too short and
    // give -2.
    EXPECT_EQ(1, CompareVersions("1.0.1.0", AsFourPartVersion("1.0.0")));
    EXPECT_EQ(0, CompareVersions("1.0.0.0", AsFourPartVersion("1.0.0")));
}

// The decoder accepts input a strict one would refuse, so every row must still give a value.
TEST(UpdateDescription, Base64DecodingRules) {
    struct Row {
        const char* text;
        std::string bytes;
    };
    const Row rows[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFuTWE=", "ManMa"},
        {"TWFuTQ", "Man"},                // a trailing partial group is ignored
        {"TW=u", std::string("M\0", 1)},  // "=" second-last drops two bytes wherever it stands
        {"", ""},
        {"*WFu", std::string("\x01"
                             "an",
                             3)},  // outside the alphabet: zero bits, not checked
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto decoded = UpdateDescription::Base64Decode(row.text);
        // ASSERT_TRUE returns from the whole test, so an empty result stops all later rows and
        // *decoded is never read empty.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(row.bytes, *decoded);
    }
}

TEST(UpdateDescription, Base64DecodingIsBoundedByItsBuffer) {
    // 341 groups give 1,023 bytes and the terminator: the largest description that fits.
    const std::string largest(1364, 'A');
    ASSERT_TRUE(UpdateDescription::Base64Decode(largest).has_value());
    EXPECT_EQ(1023u, UpdateDescription::Base64Decode(largest)->size());
    // Four more characters make 342 groups, 1,026 bytes, past the buffer, and the decoder refuses.
    EXPECT_FALSE(UpdateDescription::Base64Decode(largest + "AAAA").has_value());
    // Decrypt is held to the same bound: 4,095 characters hold 1,023 whole groups, 3,069 bytes.
    EXPECT_FALSE(UpdateDescription::Decrypt(std::string(4095, 'A'), TestKey()).has_value());
    // Characters past the last whole group do not count against the bound.
    EXPECT_TRUE(UpdateDescription::Base64Decode(largest + "AAA").has_value());
}

// Lengths 0 to 7 cover every remainder modulo three, so encodings with no, one and two padding
// characters. Bytes from 0xF0 upwards set the high bits.
TEST(UpdateDescription, Base64EncodingRoundTrips) {
    for (size_t length = 0; length < 8; ++length) {
        std::string bytes;
        for (size_t i = 0; i < length; ++i) {
            bytes += static_cast<char>(0xF0 + i);
        }
        SCOPED_TRACE(length);
        EXPECT_EQ(bytes, UpdateDescription::Base64Decode(Base64::Encode(bytes)));
    }
}

TEST(UpdateDescription, Rc4MatchesTheReferenceKeyStreamAndRoundTrips) {
    // The first 16 bytes of the key stream of the 128-bit reference key 01 02 ... 10.
    const auto stream = UpdateDescription::Rc4(std::string(16, '\0'), TestKey());
    ASSERT_TRUE(stream.has_value());
    const unsigned char expected[] = {0x9a, 0xc7, 0xcc, 0x9a, 0x60, 0x9d, 0x1e, 0xf7,
                                      0xb2, 0x93, 0x28, 0x99, 0xcd, 0xe4, 0x1b, 0x97};
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected), 16), *stream);

    // A description as Parse reads it: a version line, then a 32-digit digest line.
    const std::string text = "2.3.40.501\r\n0123456789abcdef0123456789abcdef\r\n";
    const auto enciphered = UpdateDescription::Rc4(text, TestKey());
    ASSERT_TRUE(enciphered.has_value());
    // Rc4 changes the text, so the round trip below cannot pass by leaving it alone.
    EXPECT_NE(text, *enciphered);
    const std::string answer = Base64::Encode(*enciphered);
    // Decrypt must undo both steps above, the Base64 encoding and the cipher with the same key.
    EXPECT_EQ(text, UpdateDescription::Decrypt(answer, TestKey()));
    // Another key deciphers into something else, never into the text.
    EXPECT_NE(text, UpdateDescription::Decrypt(answer, CipherKey::Default()));
    // The answer ends at its first zero byte, as the zero-filled buffer it is read into.
    EXPECT_EQ(text, UpdateDescription::Decrypt(answer + std::string("\0TWFu", 5), TestKey()));
}

// FromHex takes a 32-digit key and a 16-digit IV in either case and gives them back in lower case.
// A short key, a short IV or a non-hex digit gives no key.
TEST(UpdateDescription, KeysFromTheirHexadecimalSettings) {
    const auto key = CipherKey::FromHex("0102030405060708090A0B0C0D0E0F10", "a1832b0f7879287e");
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ("0102030405060708090a0b0c0d0e0f10", key->KeyHex());
    EXPECT_EQ("a1832b0f7879287e", key->IvHex());
    const CipherKey fallback = CipherKey::Default();
    // The default key survives a round trip through its own hexadecimal form.
    EXPECT_EQ(fallback.KeyHex(), CipherKey::FromHex(fallback.KeyHex(), fallback.IvHex())->KeyHex());
    EXPECT_FALSE(CipherKey::FromHex("0102", "a1832b0f7879287e"));
    EXPECT_FALSE(CipherKey::FromHex("0102030405060708090a0b0c0d0e0f1g", "a1832b0f7879287e"));
    EXPECT_FALSE(CipherKey::FromHex("0102030405060708090a0b0c0d0e0f10", "a1a2a3a4a5a6a7"));
}

// Parse splits on \r and \n alike, skips empty lines and keeps the first two non-empty ones as
// version and digest. Lines past the second are dropped, and missing lines leave empty strings.
TEST(UpdateDescription, ParsingTakesTheFirstTwoNonEmptyLines) {
    struct Row {
        const char* text;
        const char* version;
        const char* digest;
    };
    const Row rows[] = {
        {"2.3.40.501\r\nabc\r\n", "2.3.40.501", "abc"},
        {"\r\n\n2.3.40.501\n\r\nabc\rthird\nfourth", "2.3.40.501", "abc"},
        {"2.3.40.501", "2.3.40.501", ""},
        {"2.3.40.501\r\n\r\n", "2.3.40.501", ""},
        {"", "", ""},
        {"\r\n\r\n", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto content = UpdateDescription::Parse(row.text);
        EXPECT_EQ(row.version, content.version);
        EXPECT_EQ(row.digest, content.digest);
    }
}

// Matches wants the two strings equal, case included, with the expected one read up to its first
// zero byte. An empty computed digest never matches, even against an empty expected one.
TEST(FileDigest, ComparesThirtyThreePositions) {
    const std::string digest = "0123456789abcdef0123456789abcdef";
    struct Row {
        const char* what;
        std::string computed;
        std::string expected;
        bool matches;
    };
    const Row rows[] = {
        {"equal", digest, digest, true},
        {"upper-case expected", digest, "0123456789ABCDEF0123456789ABCDEF", false},
        {"shorter expected", digest, digest.substr(0, 31), false},
        {"longer expected", digest, digest + "0", false},
        {"one digit differs", digest, "0123456789abcdef0123456789abcdee", false},
        {"unreadable file", "", digest, false},
        {"unreadable file, nothing expected", "", "", false},
        {"expected ends at a zero byte", digest, digest + std::string("\0junk", 5), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.matches, FileDigest::Matches(row.computed, row.expected));
    }
}

// Codes 16 and -1, each just outside the named codes from 0 to 15, read Unknown.
TEST(UpdaterStatus, EveryCodeHasItsLogName) {
    EXPECT_STREQ("Success", UpdaterStatusText(0));
    EXPECT_STREQ("Config file is invalid", UpdaterStatusText(7));
    EXPECT_STREQ("Update is available", UpdaterStatusText(8));
    EXPECT_STREQ("File checksum mismatch", UpdaterStatusText(12));
    EXPECT_STREQ("UpdateOnExit", UpdaterStatusText(15));
    EXPECT_STREQ("Unknown", UpdaterStatusText(16));
    EXPECT_STREQ("Unknown", UpdaterStatusText(-1));
}

}  // namespace
