#include "profile/DialRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/RoutingConfig.h"

namespace {

using Score = DialRules::Score;

RoutingConfig Rules(std::vector<RoutingRule> rules, int enabled = 1) {
    RoutingConfig routing;
    routing.rules = std::move(rules);
    routing.routeEnable = enabled;
    return routing;
}

// The operator's usual table: an outside line with 9, national numbers, short extensions.
RoutingConfig OfficeRules() {
    return Rules({
        {"9*", 1, "", "", "outside line"},
        {"0[1-9]?????????", 1, "0044", "", "national"},
        {"<1-4>??", 0, "", "", "short"},
        {"1??", 0, "", "#", "hundreds"},
        {"*", 0, "9", "", "anything else"},
    });
}

Score Counters(std::initializer_list<std::pair<int, int32_t>> values) {
    Score score;
    for (const auto& [counter, value] : values) {
        score[counter] = value;
    }
    return score;
}

TEST(DialRulesTest, OfficeTableRewritesTypedNumbersByTheBestRule) {
    const RoutingConfig routing = OfficeRules();
    const DialRules rules(routing);
    struct Row {
        const char* typed;
        int rule;
        const char* dialled;
    };
    const Row rows[] = {
        // Only the starred rules fit; the one with a literal 9 wins.
        {"9 555-1234", 1, "5551234"},
        // A rule without stars goes before any rule with one.
        {"02079460000", 2, "00442079460000"},
        // Equal literal counts; the literal outside a group wins.
        {"123", 4, "123#"},
        // The scheme stays, the rest is rewritten.
        {"tel:123", 4, "tel:123#"},
        {"4567", 5, "94567"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        std::string cleaned = row.typed;
        std::erase_if(cleaned, [](char c) { return c == ' ' || c == '-'; });
        if (cleaned.rfind("tel:", 0) == 0) {
            cleaned = cleaned.substr(4);
        }
        EXPECT_EQ(rules.SelectRule(cleaned), row.rule);
        EXPECT_EQ(rules.Apply(row.typed), row.dialled);
    }
}

TEST(DialRulesTest, MatchGathersTheCountersOfEachKindOfElement) {
    struct Row {
        const char* pattern;
        const char* number;
        Score score;
    };
    const Row rows[] = {
        {"9*", "95551234", Counters({{Score::kLiteral, 1}, {Score::kStars, 1}})},
        {"0[1-9]?????????", "02079460000",
         Counters({{Score::kLiteral, 1},
                   {Score::kInnerLiteral, 1},
                   {Score::kWildcard, 9},
                   {Score::kBrackets, 1}})},
        {"<1-4>??", "123",
         Counters({{Score::kInnerLiteral, 1}, {Score::kWildcard, 2}, {Score::kGroups, 1}})},
        {"1??", "123", Counters({{Score::kLiteral, 1}, {Score::kWildcard, 2}})},
        {"[?]1", "51",
         Counters({{Score::kInnerWildcard, 1}, {Score::kBrackets, 1}, {Score::kLiteral, 1}})},
        // Both digits of the head 13 count for the range.
        {"<10-15,20>9", "139",
         Counters({{Score::kInnerLiteral, 2}, {Score::kGroups, 1}, {Score::kLiteral, 1}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " / " + row.number);
        Score score;
        ASSERT_TRUE(DialRules::Match(row.number, row.pattern, score));
        EXPECT_EQ(score.counts, row.score.counts);
    }
}

TEST(DialRulesTest, ElementSyntax) {
    struct Row {
        const char* pattern;
        const char* number;
        bool matches;
    };
    const Row rows[] = {
        {"[0-9,!5]1", "41", true},
        {"[0-9,!5]1", "51", false},
        {"<10-15,20>9", "139", true},
        {"<10-15,20>9", "209", true},
        {"<10-15,20>9", "169", false},
        // A lower bound with a leading zero compares as text, so the two digits of 05 fit.
        {"<00-99>1", "051", true},
        {"<00-99>1", "0051", false},
        // The literal 1 is taken first and the 2 left over lies within 1-5.
        {"<1-5>", "12", true},
        {"<1-5>", "62", false},
        {"[a-c]x", "bx", true},
        {"[a-c]x", "dx", false},
        // Upper-case pattern letters never meet the lower-cased number.
        {"[A-C]x", "bx", false},
        {"9-", "9", true},
        {"9-", "9123", true},
        {"9-", "8123", false},
        {"1?3", "1x3", true},
        {"1?3", "13", false},
        {"*", "", true},
        {"", "", true},
        {"", "1", false},
        {"12*34", "1234", true},
        {"12*34", "12999934", true},
        {"12*34", "1235", false},
        // A leading zero is no number of a decimal range.
        {"<1-99>", "07", false},
        // Exclusions with ranges and wildcards.
        {"[!1-3,0-9]", "2", false},
        {"[!1-3,0-9]", "7", true},
        {"<!1?,0-99>", "15", false},
        {"<!1?,0-99>", "25", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " / " + row.number);
        Score score;
        EXPECT_EQ(DialRules::Match(row.number, row.pattern, score), row.matches);
    }
}

TEST(DialRulesTest, BracketBeatsEqualGroupAndEqualRulesKeepTheFirst) {
    const RoutingConfig both =
        Rules({{"<2-8>??????", 0, "g", "", ""}, {"[2-8]??????", 0, "b", "", ""}});
    EXPECT_EQ(DialRules(both).SelectRule("2345678"), 2);

    const RoutingConfig twins = Rules({{"1??", 0, "first", "", ""}, {"1??", 0, "second", "", ""}});
    EXPECT_EQ(DialRules(twins).Apply("123"), "first123");

    // The fewer stars, the better, among rules that used stars.
    const RoutingConfig stars = Rules({{"1**", 0, "two", "", ""}, {"1*", 0, "one", "", ""}});
    EXPECT_EQ(DialRules(stars).Apply("123"), "one123");
}

TEST(DialRulesTest, CleaningBeforeTheRules) {
    const RoutingConfig star = Rules({{"*", 0, "<", ">", ""}});
    const DialRules rules(star);
    struct Row {
        const char* typed;
        const char* dialled;
    };
    const Row rows[] = {
        // Nothing left, and a lone star still fits.
        {"   \t ", "<>"},
        {" (01) 23-45 ", "<012345>"},
        {"1.2.3", "<123>"},
        {"Bob.Smith@Example.com", "<bob.smith@example.com>"},
        // Lower-cased whole; only what follows the first colon is rewritten.
        {"SIP:Bob@Host.Org", "sip:<bob@host.org>"},
        {"x:pstn:1.2", "x:<pstn:12>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(rules.Apply(row.typed), row.dialled);
    }
}

TEST(DialRulesTest, DiscardCountsAndSwitchedOffRouting) {
    struct Row {
        int discard;
        const char* dialled;
    };
    // A negative count (as a stored row may hold) discards nothing.
    const Row rows[] = {{0, "p123s"}, {2, "p3s"}, {3, "ps"}, {9, "ps"}, {-4, "p123s"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.discard);
        const RoutingConfig routing = Rules({{"*", row.discard, "p", "s", ""}});
        std::string number = "123";
        EXPECT_TRUE(DialRules(routing).ApplyBestRule(number));
        EXPECT_EQ(number, row.dialled);
    }

    const RoutingConfig off = Rules({{"*", 1, "p", "s", ""}}, 0);
    std::string number = "123";
    EXPECT_TRUE(DialRules(off).ApplyBestRule(number));
    EXPECT_EQ(number, "123");
    EXPECT_EQ(DialRules(off).Apply(" 1-23 "), "123");

    const RoutingConfig none = Rules({{"5?", 1, "p", "s", ""}});
    EXPECT_FALSE(DialRules(none).ApplyBestRule(number));
    EXPECT_EQ(number, "123");
}

// Patterns typed wrongly into the rule table: the scan stays inside the pattern and ends.
TEST(DialRulesTest, MalformedPatternsEndAndMatchNothingUnexpected) {
    struct Row {
        const char* pattern;
        const char* number;
        bool matches;
    };
    const Row rows[] = {
        {"[12", "1", false},
        {"1<2-3", "12", false},
        {"[]1", "51", false},
        {"<>", "5", false},
        // An empty exclusion excludes nothing.
        {"[!,5]", "5", true},
        {"[5,!]", "5", true},
        {"[!]", "5", false},
        {"[!", "5", false},
        {"<1-", "1", false},
        {"[-]", "5", false},
        {"[-9]", "5", true},
        {"[1?-]", "1x", false},
        {"<[1-2]>", "1", false},
        {"<*>", "1", false},
        {"< >", " ", false},
        {"[9-0]", "5", false},
        {"<1-99999999999999999999999>", "5555555555555555555", true},
        {"<0-,>", "1", false},
        {"<a-", "b", false},
        {"????????", "1", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " / " + row.number);
        Score score;
        EXPECT_EQ(DialRules::Match(row.number, row.pattern, score), row.matches);
    }
}

TEST(DialRulesTest, ManyStarsAndGroupsAnswerQuickly) {
    // Every split of every star is tried; without remembering the dead ends this takes
    // exponential time.
    const std::string pattern = "*1*1*1*1*1*1*1*1*1*1*1*1<1-9>*<1-9>*2";
    const std::string number(40, '1');
    Score score;
    EXPECT_FALSE(DialRules::Match(number, pattern, score));
}

TEST(DialRulesTest, CharacterClasses) {
    for (char c : std::string("azAZ09#$%&()+./;=@\\^_~!")) {
        EXPECT_TRUE(DialRules::IsPatternChar(c)) << c;
    }
    for (char c : std::string("?*[]<>,- :\t\x80")) {
        EXPECT_FALSE(DialRules::IsPatternChar(c)) << c;
    }
    EXPECT_FALSE(DialRules::IsPatternChar('\0'));
    EXPECT_TRUE(DialRules::IsSingleLetter("q"));
    EXPECT_FALSE(DialRules::IsSingleLetter("qq"));
    EXPECT_FALSE(DialRules::IsSingleLetter("1"));
    EXPECT_FALSE(DialRules::IsSingleLetter(""));
}

}  // namespace
