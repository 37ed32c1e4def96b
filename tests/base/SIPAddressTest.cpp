#include <gtest/gtest.h>

#include <string>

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
        {"\"open <sip:201@host>", false, "", "", "", ""},
        {"", false, "", "", "", ""},
    };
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

}  // namespace
