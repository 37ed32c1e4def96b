#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/SIPAddress.h"

namespace {

struct SipRow {
    const char* text;
    bool ok;
    const char* display;
    const char* user;
    const char* host;
    const char* remainder;
};

// Splits each row's text; a text that splits gives the same parts again once merged.
template <size_t N>
void CheckSplitAndMerge(const SipRow (&rows)[N]) {
    for (const SipRow& row : rows) {
        SCOPED_TRACE(row.text);
        std::string display = "x", user = "x", host = "x", remainder = "x";
        EXPECT_EQ(ParseSIPAddressEx(row.text, display, user, host, remainder), row.ok);
        EXPECT_EQ(display, row.display);
        EXPECT_EQ(user, row.user);
        EXPECT_EQ(host, row.host);
        EXPECT_EQ(remainder, row.remainder);
        if (!row.ok) {
            continue;
        }
        // Joining the parts and splitting again gives the same parts.
        std::string merged;
        ASSERT_TRUE(MergeSIPAddressEx(merged, display, user, host, remainder));
        std::string d2, u2, h2, r2;
        ASSERT_TRUE(ParseSIPAddressEx(merged, d2, u2, h2, r2)) << merged;
        EXPECT_EQ(d2, display);
        EXPECT_EQ(u2, user);
        EXPECT_EQ(h2, host);
        EXPECT_EQ(r2, remainder);
    }
}

TEST(SIPAddressTest, SplitsNameAddrAndAddrSpec) {
    const SipRow rows[] = {
        {"sip:201@pbx.local", true, "", "201", "pbx.local", ""},
        {"SIP:201@pbx.local", true, "", "201", "pbx.local", ""},
        {"sip:pbx.local", true, "", "", "pbx.local", ""},
        {"sip:201@10.0.0.1:5060;transport=udp", true, "", "201", "10.0.0.1", ":5060;transport=udp"},
        {"\"Front Desk\" <sip:201@pbx.local>", true, "Front Desk", "201", "pbx.local", ""},
        {"Front Desk <sip:201@pbx.local>", true, "Front Desk", "201", "pbx.local", ""},
        {"<sip:201@pbx.local>;tag=abc", true, "", "201", "pbx.local", ">;tag=abc"},
        {"\"A \\\"B\\\" <C>\" <sip:a:pw@[::1]:5061?h=1>", true, "A \"B\" <C>", "a:pw", "[::1]",
         ":5061?h=1"},
        {"  sip:201@host  ", true, "", "201", "host", ""},
        {"tel:201", false, "", "", "", ""},
        {"201@host", false, "", "", "", ""},
        {"sip:", false, "", "", "", ""},
        {"sip:201@", false, "", "", "", ""},
        {"<sip:201@host", false, "", "", "", ""},
        {"", false, "", "", "", ""},
    };
    CheckSplitAndMerge(rows);
}

// A display name that is no quoted string SIP reads, as some exchanges write names that hold
// quotes: the name is kept as it was sent (without the quotes that enclose it) and the URI is
// split as ever; without a bracketed URI after it the text is still no address.
TEST(SIPAddressTest, KeepsADisplayNameWithStrayQuotesAsSent) {
    const SipRow rows[] = {
        {R"("Ann "Baker""<sip:6669999@10.0.0.9>)", true, R"(Ann "Baker")", "6669999", "10.0.0.9",
         ""},
        {R"( "Ann "Baker"" <sip:6669999@10.0.0.9:5060>;tag=7 )", true, R"(Ann "Baker")", "6669999",
         "10.0.0.9", ":5060>;tag=7"},
        {R"("Ann "Baker""<sip:6669999@10.0.0.9>)", true, R"(Ann "Baker")", "6669999", "10.0.0.9",
         ""},
        {"\"open <sip:201@host>", true, "\"open", "201", "host", ""},
        {R"("a" b <sip:h>)", true, R"("a" b)", "", "h", ""},
        {R"("a" "b" <sip:h>)", true, R"(a" "b)", "", "h", ""},
        {R"("a\" <sip:h>)", true, R"(a\)", "", "h", ""},
        {R"("Ann "Baker"" <sip:@>)", false, "", "", "", ""},
        {R"("Ann "Baker"" <sip:201@h)", false, "", "", "", ""},
        {R"("Ann "Baker"" sip:201@h)", false, "", "", "", ""},
        {R"("Ann "Baker"" <sip:201@h>>)", false, "", "", "", ""},
    };
    CheckSplitAndMerge(rows);
}

// Where a split that looks only at the characters that matter could go wrong: quotes and escapes,
// brackets inside quotes, blanks around the parts, bracketed hosts, what follows a port, header
// parameters after the closing bracket, and texts long enough to be read in several blocks.
TEST(SIPAddressTest, SplitsTheHardCasesAlike) {
    const SipRow rows[] = {
        // Display names.
        {R"("a\\b" <sip:h>)", true, R"(a\b)", "", "h", ""},
        {R"("\"" <sip:h>)", true, "\"", "", "h", ""},
        {R"("" <sip:h>)", true, "", "", "h", ""},
        {R"("<sip:x@y>" <sip:201@h>)", true, "<sip:x@y>", "201", "h", ""},
        {R"("a>b" <sip:201@h>)", true, "a>b", "201", "h", ""},
        {R"(a "b" <sip:h>)", true, R"(a "b")", "", "h", ""},
        {R"("a\)", false, "", "", "", ""},
        {R"(")", false, "", "", "", ""},
        {R"("Someone with a long name \"the second\"" <sip:1234567@a-long-host.example.com>)", true,
         R"(Someone with a long name "the second")", "1234567", "a-long-host.example.com", ""},
        {R"("Bob" <sip:201@h)", false, "", "", "", ""},
        // Blanks.
        {"  \"Bob\"\t< sip:201@h >  ;tag=1 ", true, "Bob", "201", "h", ">;tag=1"},
        {" \t\r\n", false, "", "", "", ""},
        {"<>", false, "", "", "", ""},
        {"< >", false, "", "", "", ""},
        {"sip:201@pb x", false, "", "", "", ""},
        {"sip:a b@h", true, "", "a b", "h", ""},
        {"sip:201@h;a b", true, "", "201", "h", ";a b"},
        // Users and hosts.
        {"sip:[2001:db8::1]:5060;transport=tcp", true, "", "", "[2001:db8::1]",
         ":5060;transport=tcp"},
        {"<sip:201@[fe80::1%25eth0]>", true, "", "201", "[fe80::1%25eth0]", ""},
        {"sip:201@[::1", false, "", "", "", ""},
        {"sip:201@[:: 1]", false, "", "", "", ""},
        {"sip:201@h\"", false, "", "", "", ""},
        {"sip:201@h>", false, "", "", "", ""},
        {"sip:@h", true, "", "", "h", ""},
        {"sip:a@b@h", true, "", "a@b", "h", ""},
        {"sip:a:pw;x@h", true, "", "a:pw;x", "h", ""},
        {"sip:201@h?from=a@b", true, "", "201", "h", "?from=a@b"},
        {"sip:201@?x", false, "", "", "", ""},
        // Ports, parameters and headers.
        {"sip:201@h:5060?subject=x", true, "", "201", "h", ":5060?subject=x"},
        {"sip:201@h:;x", true, "", "201", "h", ":;x"},
        {"sip:201@h;x:1", true, "", "201", "h", ";x:1"},
        // Header parameters after the closing bracket.
        {"<sip:h>;tag=1;x=2", true, "", "", "h", ">;tag=1;x=2"},
        {"<sip:h> ;tag=<1>", false, "", "", "", ""},
        {"<sip:h>>", false, "", "", "", ""},
        {"<sip:h;lr>;tag=a-rather-long-tag-value-0123456789", true, "", "", "h",
         ";lr>;tag=a-rather-long-tag-value-0123456789"},
    };
    CheckSplitAndMerge(rows);
}

TEST(SIPAddressTest, MergesParts) {
    std::string out;
    ASSERT_TRUE(MergeSIPAddressEx(out, "", "201", "pbx.local", ""));
    EXPECT_EQ(out, "sip:201@pbx.local");
    ASSERT_TRUE(MergeSIPAddressEx(out, "Bob \"B\"", "201", "h", ":5060"));
    EXPECT_EQ(out, "\"Bob \\\"B\\\"\" <sip:201@h:5060>");
    ASSERT_TRUE(MergeSIPAddressEx(out, "", "", "h", ">;tag=1"));
    EXPECT_EQ(out, "<sip:h>;tag=1");
    EXPECT_FALSE(MergeSIPAddressEx(out, "Bob", "201", "", ""));
    EXPECT_EQ(out, "");
}

TEST(SIPAddressTest, ParseWithPortAndOptionalScheme) {
    struct Row {
        const char* text;
        bool withoutScheme;
        bool ok;
        const char* display;
        const char* user;
        const char* host;
        const char* port;
    } rows[] = {
        {"\"Bob\" <sip:202@10.0.0.1:5060;transport=tcp>", true, true, "Bob", "202", "10.0.0.1",
         "5060"},
        {"sip:202@host", true, true, "", "202", "host", ""},
        {"202@host:5062", true, true, "", "202", "host", "5062"},
        {"Desk <202@host>", true, true, "Desk", "202", "host", ""},
        {"202@host", false, false, "", "", "", ""},
        {"Desk <202@host>", false, false, "", "", "", ""},
        {"Desk <SIP:202@host>", false, true, "Desk", "202", "host", ""},
        {"pbx.local", true, true, "", "", "pbx.local", ""},
        {"<202@host>;tag=1", true, true, "", "202", "host", ""},
        {"   ", true, false, "", "", "", ""},
        {"sip:202@host:", false, true, "", "202", "host", ""},
        {"sip:202@host:5060?subject=x;y", false, true, "", "202", "host", "5060"},
        {"sip:202@host;transport=udp:5060", false, true, "", "202", "host", ""},
        {"sip:[::1]:5061;transport=tls", false, true, "", "", "[::1]", "5061"},
        {"<sip:202@h:5060;a=b?c=d>;tag=1", false, true, "", "202", "h", "5060"},
        {R"("Ann "Baker""<sip:6669999@10.0.0.9:5060>)", true, true, R"(Ann "Baker")", "6669999",
         "10.0.0.9", "5060"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string display, user, host, port;
        EXPECT_EQ(ParseSIPAddress(row.text, display, user, host, port, row.withoutScheme), row.ok);
        EXPECT_EQ(display, row.display);
        EXPECT_EQ(user, row.user);
        EXPECT_EQ(host, row.host);
        EXPECT_EQ(port, row.port);
    }
}

// The address may be the text of an output, or a view into one: written outputs must not change
// what is still to be read. The text is long enough to live outside the strings themselves.
TEST(SIPAddressTest, SplitsAnAddressHeldByAnOutput) {
    const std::string address =
        "\"A rather long display name\" <sip:201@pbx.example.com:5060;transport=tcp>;tag=1";
    for (size_t held = 0; held < 4; ++held) {
        SCOPED_TRACE(held);
        std::string parts[4];
        parts[held] = "::" + address;
        const std::string_view view = std::string_view(parts[held]).substr(2);
        ASSERT_TRUE(ParseSIPAddress(view, parts[0], parts[1], parts[2], parts[3], false));
        EXPECT_EQ(parts[0], "A rather long display name");
        EXPECT_EQ(parts[1], "201");
        EXPECT_EQ(parts[2], "pbx.example.com");
        EXPECT_EQ(parts[3], "5060");

        std::string ex[4];
        ex[held] = address;
        ASSERT_TRUE(ParseSIPAddressEx(ex[held], ex[0], ex[1], ex[2], ex[3]));
        EXPECT_EQ(ex[0], "A rather long display name");
        EXPECT_EQ(ex[3], ":5060;transport=tcp>;tag=1");
    }
}

}  // namespace
