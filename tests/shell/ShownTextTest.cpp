#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <string>

#include "controls/ShownText.h"

namespace {

TEST(ShownText, DropsTheControlsThatReorderText) {
    struct Row {
        const char* name;
        std::u16string received;
        std::u16string shown;
    };
    const Row rows[] = {
        {"plain", u"Bob Smith", u"Bob Smith"},
        {"empty", u"", u""},
        {"override", u"\u202Eevil.exe", u"evil.exe"},
        {"override inside", u"invoice\u202Egpj.exe", u"invoicegpj.exe"},
        {"left override", u"\u202Dabc", u"abc"},
        {"embeddings and pop", u"\u202Aa\u202Bb\u202Cc", u"abc"},
        {"isolates", u"\u2066a\u2067b\u2068c\u2069d", u"abcd"},
        {"unclosed", u"\u202E\u202E\u2067x", u"x"},
        // Right-to-left letters stay; the marks that only set a direction go, as they would
        // turn a number around ("\u200F555\u200F1234" drawn "1234555").
        {"hebrew", u"\u05E9\u05DC\u05D5\u05DD 200", u"\u05E9\u05DC\u05D5\u05DD 200"},
        {"marks", u"a\u200Fb\u200Ec\u061C", u"abc"},
        {"marks in a number", u"\u200F555\u200F1234", u"5551234"},
        {"neighbours", u"\u2029\u202F\u2065\u206A", u"\u2029\u202F\u2065\u206A"},
        {"pair", u"\U0001F600\u202E", u"\U0001F600"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString received = QString::fromStdU16String(row.received);
        EXPECT_EQ(QString::fromStdU16String(row.shown), ShownText(QStringView(received)).Text());
        EXPECT_EQ(QString::fromStdU16String(row.shown), ShownText(received.toStdString()).Text());
    }
}

TEST(ShownText, KeepsNoMoreThanCanShow) {
    struct Row {
        const char* name;
        std::string received;
        qsizetype maxChars;
        std::u16string shown;
    };
    const Row rows[] = {
        {"shorter", "abc", 5, u"abc"},
        {"cut", "abcdef", 4, u"abcd"},
        {"nothing", "abc", 0, u""},
        {"controls do not count", "a\u202Eb\u202Ec", 2, u"ab"},
        // A pair of surrogates is never split, and UTF-8 is never cut inside a character.
        {"pair at the end", "ab\U0001F600", 3, u"ab"},
        {"pair fits", "ab\U0001F600", 4, u"ab\U0001F600"},
        {"three-byte characters", "\u20AC\u20AC\u20AC\u20AC", 2, u"\u20AC\u20AC"},
        {"mixed widths", "\u00E9\u20AC\U0001F600x", 1, u"\u00E9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QString::fromStdU16String(row.shown), ShownText(row.received, row.maxChars).Text());
    }
    // Only a prefix of a huge text is decoded.
    const std::string huge(3 * 1024 * 1024, 'x');
    EXPECT_EQ(CharsForWidth(175), ShownText(huge, CharsForWidth(175)).Text().size());
}

// A place that shows one line shows every line break as one blank, whatever the text's line ends.
TEST(ShownText, KeepsAOneLineShowOnItsLine) {
    struct Row {
        const char* name;
        std::u16string received;
        qsizetype maxChars;
        std::u16string shown;
    };
    const Row rows[] = {
        {"one line", u"Ann Bell", kWholeText, u"Ann Bell"},
        {"line feed", u"Ann\nBell", kWholeText, u"Ann Bell"},
        {"carriage return and line feed", u"Ann\r\nBell", kWholeText, u"Ann Bell"},
        {"lone carriage return", u"Ann\rBell", kWholeText, u"Ann Bell"},
        {"blank line", u"Ann\n\nBell", kWholeText, u"Ann  Bell"},
        {"separators", u"a\u2028b\u2029c\u0085d\ve\ff", kWholeText, u"a b c d e f"},
        {"controls and a break", u"\u202EAnn\n\u2066Bell\u2069", kWholeText, u"Ann Bell"},
        {"cut", u"Ann\nBell", 4, u"Ann "},
        {"tab stays", u"a\tb", kWholeText, u"a\tb"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString received = QString::fromStdU16String(row.received);
        EXPECT_EQ(QString::fromStdU16String(row.shown),
                  ShownOneLine(QStringView(received), row.maxChars).Text());
        EXPECT_EQ(QString::fromStdU16String(row.shown),
                  ShownOneLine(received.toStdString(), row.maxChars).Text());
    }
}

// Characters that draw nothing neither hide what follows them nor fill the room kept for a text:
// a pile of them keeps its first few, and they do not count against what a window keeps.
TEST(ShownText, CharactersThatDrawNothingTakeNoRoom) {
    const std::string joiners = [] {
        std::string many;
        for (int i = 0; i < 300; ++i) {
            many += "\u200D";
        }
        return many;
    }();
    struct Row {
        const char* name;
        std::string received;
        qsizetype maxChars;
        std::u16string shown;
    };
    const Row rows[] = {
        {"padding of joiners", "Bank" + joiners + " 5551234", 12,
         u"Bank\u200D\u200D\u200D\u200D 5551234"},
        {"a pile of combining marks", "a\u0301\u0302\u0303\u0304\u0305\u0306b", kWholeText,
         u"a\u0301\u0302\u0303\u0304b"},
        {"zero-width and format characters", "1\u200B\uFEFF\u2060\u00AD\u180E\u034F2", 2,
         u"1\u200B\uFEFF\u2060\u00AD2"},
        {"an emoji sequence stays whole", "\U0001F469\u200D\U0001F4BB", 4,
         u"\U0001F469\u200D\U0001F4BB"},
        {"Hangul fillers", "a\u3164\u3164\u115F\u1160\uFFA0b", 2, u"a\u3164\u3164\u115F\u1160b"},
        {"signs an Arabic number carries take room", "\u0600\u0601\u0602", 2, u"\u0600\u0601"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QString::fromStdU16String(row.shown), ShownText(row.received, row.maxChars).Text());
        const QString received = QString::fromStdString(row.received);
        EXPECT_EQ(QString::fromStdU16String(row.shown),
                  ShownText(QStringView(received), row.maxChars).Text());
    }
}

// A line cut for its width ends in the ellipsis, however much of it draws nothing; a number reads
// left to right and a name beside it keeps its direction to itself.
TEST(ShownText, ALineCutForItsWidthEndsInAnEllipsis) {
    const QFontMetrics metrics(QFont(QStringLiteral("Liberation Sans"), 9));
    const QChar ellipsis(0x2026);
    std::string padded = "Bank 5550000";
    for (int i = 0; i < 300; ++i) {
        padded += "\u200D";
    }
    padded += " 5551234";
    const int width = metrics.horizontalAdvance(QStringLiteral("Bank 5550000 555"));
    struct Row {
        const char* name;
        std::string received;
    };
    const Row rows[] = {
        {"joiners", padded},
        {"a mark on every letter",
         [] {
             std::string marked;
             for (int i = 0; i < 400; ++i) {
                 marked += "a\u0301\u0301\u0301\u0301";
             }
             return marked;
         }()},
        {"plain", std::string(400, 'x')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString line = ShownLine(row.received, metrics, width).Text();
        EXPECT_TRUE(line.endsWith(ellipsis)) << line.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(line), width);
        EXPECT_EQ(line,
                  ShownLine(QStringView(QString::fromStdString(row.received)), metrics, width).Text());
    }
    EXPECT_EQ(ShownLine(std::string("5551234"), metrics, width).Text(), QStringLiteral("5551234"));
}

// A number reads left to right and a right-to-left name beside it keeps its direction to itself:
// both in their isolates where either runs right to left; a line of left-to-right texts is drawn
// as it is.
TEST(ShownText, ANumberReadsLeftToRightAndANameIsIsolated) {
    struct Row {
        const char* name;
        std::string partyName;
        std::string number;
        std::u16string shown;
    };
    const Row rows[] = {
        {"number with marks", "", "\u200F555\u200F1234", u"5551234"},
        {"name and number", "Ann", "555 4321", u"Ann 555 4321"},
        {"right-to-left name and number", "\u05D0\u05D1", "555 4321",
         u"\u2068\u05D0\u05D1\u2069 \u2066"
         u"555 4321\u2069"},
        {"a number with Arabic-Indic digits", "Ann", "\u0665\u0665",
         u"\u2068"
         u"Ann\u2069 \u2066\u0665\u0665\u2069"},
        {"right-to-left name alone", "\u05D0\u202E", "", u"\u2068\u05D0\u2069"},
        {"a number written in a right-to-left name", "\u05D3\u05D5\u05D3 555 4321", "",
         u"\u2068\u05D3\u05D5\u05D3 \u2066"
         u"555 4321\u2069\u2069"},
        {"numbers in a right-to-left name beside its number", "+33 6 12 \u05D0 (555) 43-21.", "201",
         u"\u2068\u2066+33 6 12\u2069 \u05D0 \u2066"
         u"(555) 43-21\u2069.\u2069 \u2066"
         u"201\u2069"},
        {"a name of marks only", "\u200F", "201", u"201"},
        {"nothing", "", "", u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QString::fromStdU16String(row.shown), ShownParty(row.partyName, row.number).Text());
    }
}

}  // namespace
