// The rules the settings pages share, as tables.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "profile/WinConfig.h"
#include "setup/ExtensionRowSource.h"
#include "setup/SetupRules.h"

namespace {

// The host check takes a dotted address of four parts from 1 to 255 at either end, with no leading
// zero, or a name of dot-separated labels that start with a letter and end with a letter or digit.
// It refuses IPv6 forms, blanks, a trailing dot and an attached port.
TEST(SetupRulesTest, ValidateHostTakesDottedAddressesAndHostNamesOnly) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"10.0.0.1", true},
        {"a", true},
        {"pbx-1", true},
        {"PBX1.Lan", true},
        {"192.168.1.255", true},
        {"pbx.example.com", true},
        {"10.0.0.0", false},   // last part 0
        {"0.1.2.3", false},    // first part 0
        {"256.1.1.1", false},  // above 255
        {"10.01.0.1", false},  // leading zero
        {"1pbx", false},       // label starts with a digit
        {"pbx-", false},       // label ends with a hyphen
        {"pbx.", false},       // trailing dot
        {"", false},
        {"::1", false},  // IPv6 is neither pattern
        {"fe80::1", false},
        {"[2001:db8::1]", false},
        {"pbx lan", false},
        {"10.0.0.1:4849", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The directory check must give the same answer for every case except the empty text,
        // which it accepts; `*c.text == '\0'` picks out that one case.
        EXPECT_EQ(SetupRules::ValidateHost(c.text), c.accepted);
        // The directory page takes the same, and the empty text besides.
        EXPECT_EQ(SetupRules::ValidateDirectoryHost(c.text), c.accepted || *c.text == '\0');
    }
}

// The length limit is checked before the pattern, so the refusal does not depend on what the
// characters are.
TEST(SetupRulesTest, OverlongHostTextIsRefusedWithoutReachingThePattern) {
    // A pasted text far beyond a host name's length would make the matcher recurse per
    // character; it is refused as it stands.
    const std::string label(63, 'a');
    // Each pass adds a dot and a 63-character label, 64 characters in all, only while the result
    // stays within kMaxHostLength. The longest name built this way must still be accepted.
    std::string longest = label;
    while (longest.size() + 64 <= SetupRules::kMaxHostLength) {
        longest += "." + label;
    }
    EXPECT_TRUE(SetupRules::ValidateHost(longest));
    // A run of 200000 'a' would be a single valid label apart from its length, so only the length
    // can refuse it.
    EXPECT_FALSE(SetupRules::ValidateHost(std::string(200000, 'a')));
    EXPECT_FALSE(SetupRules::ValidateDirectoryHost(std::string(200000, 'a')));
}

// Leading blanks are skipped and one sign is taken only when a digit follows it. Reading stops at
// the first non-digit, so "12 34" gives 12. Text without a leading number gives 0, and values past
// the int range clamp to its ends.
TEST(SetupRulesTest, WholeNumbersAreReadFromTheFrontOfTheText) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"2", 2},
        {"2x", 2},
        {"  7", 7},
        {"-1", -1},
        {"+3", 3},
        {"x2", 0},
        {"", 0},
        {"- 1", 0},
        {"12 34", 12},
        {"0009", 9},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SetupRules::ParseWholeNumber(c.text), c.value);
    }
}

// Commas, blanks and semicolons all separate attributes, and runs of them never yield empty
// entries.
TEST(SetupRulesTest, AttributeTextsSplitAtCommasBlanksAndSemicolons) {
    struct Case {
        const char* text;
        std::vector<std::string> attributes;
    };
    const Case cases[] = {
        {"cn, sn;givenName", {"cn", "sn", "givenName"}},
        {"telephoneNumber", {"telephoneNumber"}},
        {" ;, ", {}},
        {"", {}},
        {"a,,b;;c  d", {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Splitting what JoinAttributes produces must give back the same list, so the page can
        // show a list and read it again unchanged.
        const std::vector<std::string> split = SetupRules::SplitAttributes(c.text);
        EXPECT_EQ(split, c.attributes);
        // What the page shows again reads back to the same list.
        EXPECT_EQ(SetupRules::SplitAttributes(LdapConfig::JoinAttributes(split)), split);
    }
    EXPECT_EQ(LdapConfig::JoinAttributes({"cn", "sn", "givenName"}), "cn sn givenName");
}

// When nothing was typed, a box that still holds its initial text stands for the stored password.
// Any other content, including empty, replaces it. Once the operator typed, even that initial text
// is taken literally.
TEST(SetupRulesTest, PasswordBoxKeepsTheStoredPasswordUntilItIsChanged) {
    struct Case {
        const char* box;
        bool typed;
        const char* result;
    };
    const Case cases[] = {
        {"maskedsecretval", false, "stored"},  // untouched box
        {"new", false, "new"},
        {"", false, ""},                               // emptied: an empty password
        {"maskedsecretval", true, "maskedsecretval"},  // typed as it stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(SetupRules::ResolvePassword(c.box, c.typed, "stored"), c.result);
    }
}

TEST(SetupRulesTest, DownloadOffersNoOwnExtensionAndNoServiceExtensions) {
    struct Case {
        const char* ext;
        int type;
        bool offered;
    };
    // Refused: the own extension "200", an empty extension, and types 2, 5, 8 and 9. Every other
    // type is offered, including 12 and -1, which no name covers.
    const Case cases[] = {
        {"201", 1, true},  {"200", 1, false},                     // own extension
        {"", 1, false},    {"300", 0, true},  {"301", 2, false},  // pickup
        {"302", 3, true},  {"303", 4, true},  {"304", 5, false},  // chat room
        {"305", 6, true},  {"306", 7, true},  {"307", 8, false},  // recording box
        {"308", 9, false},                                        // instant conference
        {"309", 12, true}, {"310", -1, true},                     // unknown types are listed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext + std::string("/") + std::to_string(c.type));
        ExtListEntry entry;
        entry.ext = c.ext;
        entry.type = c.type;
        EXPECT_EQ(SetupRules::IsOfferedForWatching(entry, "200"), c.offered);
    }
}

// The singular wording is used for 0 as well as 1, and the plural only from 2 up. A type outside
// the known names reads as "Unknown", and "Unknown" maps back to 0.
TEST(SetupRulesTest, StatusAndTypeTexts) {
    EXPECT_EQ(SetupRules::AvailableCountText(0), "0 extension is available for watching.");
    EXPECT_EQ(SetupRules::AvailableCountText(1), "1 extension is available for watching.");
    EXPECT_EQ(SetupRules::AvailableCountText(2), "2 extensions are available for watching.");
    EXPECT_EQ(SetupRules::ExtensionTypeText(7), "ACD group");
    EXPECT_EQ(SetupRules::ExtensionTypeText(3), "Call park");
    EXPECT_EQ(SetupRules::ExtensionTypeText(10), "Unknown");
    EXPECT_EQ(SetupRules::ExtensionTypeText(-1), "Unknown");
    EXPECT_EQ(SetupRules::ExtensionTypeFromText("ACD group"), 7);
    EXPECT_EQ(SetupRules::ExtensionTypeFromText("Call park"), 3);
    EXPECT_EQ(SetupRules::ExtensionTypeFromText("Instant Conference"), 9);
    EXPECT_EQ(SetupRules::ExtensionTypeFromText("Unknown"), 0);
}

// A single added extension is told with its name when it has one. Several are told as a count
// followed by their numbers only.
TEST(SetupRulesTest, WhatWasAddedToTheWatchedExtensionsIsToldShort) {
    struct Case {
        std::vector<SetupRules::NamedExtension> added;
        const char* told;
    };
    const Case cases[] = {
        {{}, "No extension was added."},
        {{{"213", "Ida James"}}, "213 Ida James added to the watched extensions."},
        {{{"213", ""}}, "213 added to the watched extensions."},
        {{{"213", "Ida James"}, {"214", "Ed Wu"}, {"215", "Al Roy"}},
         "3 extensions added: 213, 214, 215."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        EXPECT_EQ(SetupRules::WatchedAddedText(c.added), c.told);
    }
}

TEST(SetupRulesTest, SelectionDecidesEditRemoveUpAndDown) {
    struct Case {
        int selected;
        int mark;
        int rows;
        SetupRules::SelectionButtons buttons;
    };
    // Each case gives the selected count, the index of the marked row and the row count. The
    // expected buttons are Edit, Remove, Up and Down in that order. Edit needs exactly one
    // selection, Up needs a row above it and Down a row below. With two selected, only Remove
    // stays on.
    const Case cases[] = {
        {0, -1, 3, {false, false, false, false}},
        {1, 0, 3, {true, true, false, true}},  // first row: no Up
        {1, 1, 3, {true, true, true, true}},
        {1, 2, 3, {true, true, true, false}},   // last row: no Down
        {1, 0, 1, {true, true, false, false}},  // the only row
        {2, 1, 3, {false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + " selected, mark " + std::to_string(c.mark));
        EXPECT_EQ(SetupRules::ButtonsForSelection(c.selected, c.mark, c.rows), c.buttons);
    }
}

TEST(SetupRulesTest, FinishSummaryShowsTheCopysValues) {
    // The copy is built without a source, so the summary shows only the values set below.
    WinConfig config(static_cast<const WinConfig*>(nullptr));
    HudConfig& hud = config.GetHudConfig();
    hud.serverAddress = "pbx.lan";
    hud.serverPort = 5000;
    hud.username = "200";
    hud.secureConnection = 1;
    // The own phone stays in the watched list; an entry of a type no table names is not listed.
    hud.queueSipPhone = "200";
    // Four watched entries go in, and the summary must count two of them.
    for (const auto& [extension, type] :
         {std::pair{"200", 1}, {"201", 1}, {"202", 0}, {"203", 12}}) {
        WatchExtension entry;
        entry.extension = extension;
        entry.type = type;
        hud.watchExtensions.push_back(entry);
    }
    // A routeEnable of 0 turns the routing part of the summary into a single "disabled" line.
    config.GetRoutingConfig().routeEnable = 0;
    LdapConfig& ldap = config.GetLdapConfig();
    ldap.serverAddress = "ldap.lan";
    ldap.serverPort = 389;
    ldap.username = "cn=reader";
    ldap.base = "dc=lan";
    // The exchange lines come first, with secureConnection 1 shown as "Yes". Then come the watched
    // count and the routing line, then the LDAP address, port, user and base.
    EXPECT_EQ(SetupRules::FinishSummary(config),
              (std::vector<std::string>{"Address: pbx.lan", "Port: 5000", "User name: 200",
                                        "Secure connection: Yes", "Watched extensions count: 2",
                                        "Routing rules are disabled.", "Address: ldap.lan",
                                        "Port: 389", "User name: cn=reader", "Base: dc=lan"}));
}

// Five rows whose column 1 is the name; the sort key is that column.
TEST(SetupRulesTest, RowsCompareByTheirBytesCaseCounting) {
    ExtensionRowSource source;
    for (const char* name : {"bob", "Bob", "\xc3\xa9mile", "zoe", "Zed"}) {
        source.Add({"1", name, "User"});
    }
    std::vector<int> order{0, 1, 2, 3, 4};
    // Sorted ascending by bytes: "Bob"(B), "Zed"(Z), "bob", "zoe", then the row starting with byte
    // 0xC3. This gives rows 1, 4, 0, 3, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return CompareExtensionRows(source, a, b, 1, true); });
    // Upper case before lower case; a character above 127 after every ASCII one.
    EXPECT_EQ(order, (std::vector<int>{1, 4, 0, 3, 2}));
    // The descending sort starts from the ascending order and must reverse it exactly, which gives
    // 2, 3, 0, 4, 1.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return CompareExtensionRows(source, a, b, 1, false); });
    EXPECT_EQ(order, (std::vector<int>{2, 3, 0, 4, 1}));
    // Row 5 lies past the five rows added and gets the fixed out-of-range text. Column 3 lies past
    // the three cells of each row and gets the empty text.
    EXPECT_EQ(source.GetCellText(5, 0), "Out of Bound");
    EXPECT_EQ(source.GetCellText(0, 3), "");
}

}  // namespace

TEST(SetupRulesTest, ColumnsShareTheWidthButNeverCutTheirTitles) {
    struct Row {
        const char* name;
        int width;
        std::vector<int> least;
        std::vector<int> widths;
    };
    // Columns get an equal share, and a column whose title needs more keeps its least width before
    // the rest is shared again, with fractions dropped. At 420: a fifth is 84, so 133 is kept.
    // 287/4 is 71, so 80 is kept. 207/3 gives 69. At 360, 52 each leaves one pixel unused. When
    // the titles alone exceed the width, each column keeps its least width.
    const Row rows[] = {
        {"every title fits a fifth", 500, {55, 90, 44, 44, 80}, {100, 100, 100, 100, 100}},
        {"one long title", 420, {55, 133, 44, 44, 80}, {69, 133, 69, 69, 80}},
        {"a second column too wide once the first is kept",
         360,
         {40, 133, 40, 40, 70},
         {52, 133, 52, 52, 70}},
        {"too narrow for the titles", 200, {55, 133, 44, 44, 80}, {55, 133, 44, 44, 80}},
        {"no columns", 300, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SetupRules::ShareColumnWidths(row.width, row.least), row.widths);
    }
}
