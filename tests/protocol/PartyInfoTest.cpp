/*
 * Checks how PartyInfo reads and writes address text: which prefixes Parse knows, and how display
 * names, vm suffixes and sip hosts are split out. Formatted text must parse back to the same
 * record. Also covered: a failed parse leaves the record as it was, the message-taker flag is kept
 * apart from the kind code, and FormatAs takes explicit or unknown codes.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/PartyInfo.h"

namespace {

// formatted is what Format must produce; the loop then re-parses it to check the round trip.
struct ParseRow {
    const char* text;
    uint32_t kind;
    const char* number;
    const char* displayName;
    const char* suffix;
    const char* host;
    const char* formatted;
};

// tel and pstn prefixes match in any case, but pbx only in lower case: "PBX:201", like text with
// no prefix, becomes tel with the whole text as number. Format adds quotes around a pbx display
// name. A sip party is written back in its parsed form, including port and parameters. The vm
// suffix is everything after the first semicolon.
TEST(PartyInfoTest, ParsesAndFormatsEveryKind) {
    const ParseRow rows[] = {
        {"TEL:201", PartyInfo::KindTel, "201", "", "", "", "tel:201"},
        {"tel:201", PartyInfo::KindTel, "201", "", "", "", "tel:201"},
        {"201", PartyInfo::KindTel, "201", "", "", "", "tel:201"},
        {"pbx:201", PartyInfo::KindPbx, "201", "", "", "", "pbx:201"},
        {"\"Front Desk\" <pbx:201>", PartyInfo::KindPbx, "201", "Front Desk", "", "",
         "\"Front Desk\"<pbx:201>"},
        {"\"Say \\\"hi\\\"\"<pbx:7>", PartyInfo::KindPbx, "7", "Say \\\"hi\\\"", "", "",
         "\"Say \\\"hi\\\"\"<pbx:7>"},
        {"\"Desk\" <pbx:201", PartyInfo::KindPbx, "201", "Desk", "", "", "\"Desk\"<pbx:201>"},
        {"\"Desk\" <>pbx:201", PartyInfo::KindPbx, "k\" <>pbx:201", "", "", "",
         "pbx:k\" <>pbx:201"},
        {"PBX:201", PartyInfo::KindTel, "PBX:201", "", "", "", "tel:PBX:201"},
        {"pstn:0044", PartyInfo::KindPstn, "0044", "", "", "", "pstn:0044"},
        {"PSTN:0044", PartyInfo::KindPstn, "0044", "", "", "", "pstn:0044"},
        {"ar:7", PartyInfo::KindAr, "7", "", "", "", "ar:7"},
        {"vm:300;2", PartyInfo::KindVm, "300", "", "2", "", "vm:300;2"},
        {"vm:300", PartyInfo::KindVm, "300", "", "", "", "vm:300"},
        {"vm:300;a;b", PartyInfo::KindVm, "300", "", "a;b", "", "vm:300;a;b"},
        {"sip:201@pbx.local", PartyInfo::KindSip, "201", "", "", "pbx.local", "sip:201@pbx.local"},
        {"\"Bob\" <sip:202@10.0.0.1:5060;transport=tcp>", PartyInfo::KindSip, "202", "Bob", "",
         "10.0.0.1", "\"Bob\" <sip:202@10.0.0.1:5060;transport=tcp>"},
        // An address shorter than the cut gives an empty number, not an out-of-range cut.
        {"\"pbx:\" <ab>", PartyInfo::KindPbx, "", "pbx:", "", "", "\"pbx:\"<pbx:>"},
        {"tel:", PartyInfo::KindTel, "", "", "", "", "tel:"},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.text);
        PartyInfo party;
        ASSERT_TRUE(party.Parse(row.text));
        EXPECT_EQ(party.kind, row.kind);
        EXPECT_EQ(party.number, row.number);
        EXPECT_EQ(party.displayName, row.displayName);
        EXPECT_EQ(party.suffix, row.suffix);
        EXPECT_EQ(party.host, row.host);
        std::string text;
        ASSERT_TRUE(party.Format(text));
        EXPECT_EQ(text, row.formatted);
        // What is formatted parses back to the same record.
        PartyInfo again;
        ASSERT_TRUE(again.Parse(text));
        std::string text2;
        ASSERT_TRUE(again.Format(text2));
        EXPECT_EQ(text2, text);
    }
}

// A failed parse returns false and keeps the earlier kind and number. The sip texts "x sip:" and
// "<sip:201@host", with its bracket left open, are both refused.
TEST(PartyInfoTest, RefusesEmptyTextAndBadSipAddresses) {
    PartyInfo party("keep");
    party.kind = 5;
    EXPECT_FALSE(party.Parse(""));
    EXPECT_EQ(party.number, "keep");
    EXPECT_EQ(party.kind, 5u);
    PartyInfo sip;
    EXPECT_FALSE(sip.Parse("x sip:"));
    EXPECT_FALSE(sip.Parse("<sip:201@host"));
}

// A flag bit set in kind before Parse survives it. KindCode masks the flag off, and Format ignores
// it for both pbx and vm.
TEST(PartyInfoTest, MessageTakerFlagSurvivesParseAndIsIgnoredByFormat) {
    PartyInfo party;
    party.kind = PartyInfo::kMessageTakerFlag;
    ASSERT_TRUE(party.Parse("pbx:201"));
    EXPECT_TRUE(party.IsMessageTaker());
    EXPECT_EQ(party.KindCode(), PartyInfo::KindPbx);
    std::string text;
    ASSERT_TRUE(party.Format(text));
    EXPECT_EQ(text, "pbx:201");
    PartyInfo tel;
    tel.kind = PartyInfo::kMessageTakerFlag | PartyInfo::KindVm;
    tel.number = "5";
    ASSERT_TRUE(tel.Format(text));
    EXPECT_EQ(text, "vm:5");
}

// FormatAs adds no quotes to a display name that already has them. An unknown code such as 42
// falls back to tel, and tel drops the display name. When a sip party without a host fails to
// format, the output is cleared rather than left as "old".
TEST(PartyInfoTest, FormatsDisplayNamesAndOtherCodes) {
    PartyInfo party;
    party.number = "201";
    party.displayName = "\"Quoted\"";
    std::string text;
    ASSERT_TRUE(party.FormatAs(text, PartyInfo::KindPbx));
    EXPECT_EQ(text, "\"Quoted\"<pbx:201>");
    ASSERT_TRUE(party.FormatAs(text, 42));
    EXPECT_EQ(text, "tel:201");
    ASSERT_TRUE(party.FormatAs(text, PartyInfo::KindTel));
    EXPECT_EQ(text, "tel:201");
    text = "old";
    PartyInfo noHost;
    noHost.kind = PartyInfo::KindSip;
    noHost.number = "201";
    EXPECT_FALSE(noHost.Format(text));
    EXPECT_EQ(text, "");
    party.Reset();
    EXPECT_EQ(party, PartyInfo());
}

}  // namespace
