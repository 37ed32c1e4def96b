#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <optional>
#include <string>
#include <type_traits>

#include "controls/AccessibleRowList.h"
#include "controls/PlainToolTip.h"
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
        // Bytes that are no UTF-8 count as the replacement characters they are drawn as.
        {"overlong",
         "20\xC0\xB1"
         "5",
         3, u"20\uFFFD"},
        {"overlong kept whole",
         "20\xE0\x80\xB1"
         "5",
         6,
         u"20\uFFFD\uFFFD\uFFFD"
         "5"},
        {"a sequence cut short",
         "\xE2\x82"
         "AB",
         3,
         u"\uFFFD\uFFFD"
         "A"},
        {"fullwidth digits are drawn", "\uFF12\uFF10\uFF11", 2, u"\uFF12\uFF10"},
        {"padding between isolates", "\u2066" + std::string(40, ' ') + "201\u2069", 41,
         u"                                        2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QString::fromStdU16String(row.shown),
                  ShownText(row.received, row.maxChars).Text());
        // What was decoded before it was cut shows the same.
        const QString decoded = QString::fromUtf8(row.received);
        EXPECT_EQ(QString::fromStdU16String(row.shown),
                  ShownText(QStringView(decoded), row.maxChars).Text());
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
        EXPECT_EQ(QString::fromStdU16String(row.shown),
                  ShownText(row.received, row.maxChars).Text());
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
        EXPECT_EQ(
            line,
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
        EXPECT_EQ(QString::fromStdU16String(row.shown),
                  ShownParty(row.partyName, row.number).Text());
    }
}

// A prepared text is a type that no preparing function takes: a second preparation, which would
// drop the isolates the first one set, does not compile.
template <typename T>
concept Preparable = requires(const T& text) {
    ShownText(text);
};
template <typename T>
concept PreparableOnOneLine = requires(const T& text) {
    ShownOneLine(text);
};
template <typename T>
concept Spoken = requires(const T& text) {
    SpokenText(text);
};
template <typename T>
concept Tipped = requires(const T& text) {
    PlainToolTip(text);
};
static_assert(Preparable<QString> && Preparable<std::string>);
static_assert(!Preparable<ShownString> && !PreparableOnOneLine<ShownString>);
static_assert(Spoken<std::string> && !Spoken<ShownString>);
static_assert(Tipped<ShownString> && !Tipped<QString>);
static_assert(!std::is_constructible_v<ShownString, QString>);

// What calling a number from outside dials beside what is drawn of it: the digits dialled are the
// digits drawn, or nothing is dialled. Bytes that are no UTF-8 are drawn as replacement
// characters and never dialled as the character they would spell; a mark that encloses or strikes
// a digit, a digit of another form, and blanks that could push the rest of the number out of its
// place are refused.
TEST(DialedNumber, DialsTheDigitsDrawnOrNothing) {
    const std::string padded = "5551234" + std::string(120, ' ') + "999";
    struct Row {
        const char* name;
        std::string received;
        std::u16string shown;
        std::optional<std::string> dialled;
    };
    const Row rows[] = {
        {"plain", "5551234", u"5551234", "5551234"},
        {"grouped", "+33 6 12 34", u"+33 6 12 34", "+3361234"},
        {"address", "sip:201@pbx.example.com", u"sip:201@pbx.example.com",
         "sip:201@pbx.example.com"},
        {"service code", "*72#", u"*72#", "*72#"},
        {"direction marks", "\u200F555\u200F1234", u"5551234", "5551234"},
        {"isolates and an override", "\u2067\u202E555\u2069 1234", u"555 1234", "5551234"},
        {"zero-width padding", "555\u200B\u200D1234", u"555\u200B\u200D1234", "5551234"},
        {"an accent over a digit", "5551234\u0301", u"5551234\u0301", "5551234"},
        // Bytes that are no UTF-8.
        {"overlong digit", "20\xC0\xB1", u"20\uFFFD\uFFFD", std::nullopt},
        {"overlong three bytes", "20\xE0\x80\xB1", u"20\uFFFD\uFFFD\uFFFD", std::nullopt},
        {"lead byte F8", "20\xF8\x88\x80\x80\xB1", u"20\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
         std::nullopt},
        {"lead byte FF", "20\xFF", u"20\uFFFD", std::nullopt},
        {"stray continuation byte", "20\x80", u"20\uFFFD", std::nullopt},
        {"cut short", "20\xE2\x82", u"20\uFFFD\uFFFD", std::nullopt},
        {"encoded surrogate", "20\xED\xA0\x80", u"20\uFFFD\uFFFD\uFFFD", std::nullopt},
        {"past the last character", "20\xF4\x90\x80\x80", u"20\uFFFD\uFFFD\uFFFD\uFFFD",
         std::nullopt},
        // Marks that make a digit look like another.
        {"enclosing circle", "555\u20DD1234", u"555\u20DD1234", std::nullopt},
        {"keycap", "5\uFE0F\u20E3", u"5\uFE0F\u20E3", std::nullopt},
        {"struck through", "1\u03382", u"1\u03382", std::nullopt},
        {"ring overlay", "5\u20D8", u"5\u20D8", std::nullopt},
        // Blanks and line breaks: room that hides the rest.
        {"a run of blanks", padded, QString::fromStdString(padded).toStdU16String(), std::nullopt},
        {"two blanks", "555  1234", u"555  1234", std::nullopt},
        {"no-break space", "5551234\u00A0999", u"5551234\u00A0999", std::nullopt},
        {"ideographic space", "5551234\u3000999", u"5551234\u3000999", std::nullopt},
        {"line feeds", "5551234\n\n\n\n\n999", u"5551234     999", std::nullopt},
        {"tab", "555\t1234", u"555\t1234", std::nullopt},
        {"blank first", " 201", u" 201", std::nullopt},
        {"blank last", "201 ", u"201 ", std::nullopt},
        // Digits and dots of other forms.
        {"fullwidth digits", "\uFF15\uFF15\uFF15", u"\uFF15\uFF15\uFF15", std::nullopt},
        {"Arabic-Indic digits", "\u0665\u0665\u0665", u"\u2066\u0665\u0665\u0665\u2069",
         std::nullopt},
        {"one-dot leader", "555\u20241234", u"555\u20241234", std::nullopt},
        // Each group after a right-to-left letter keeps its order in an isolate of its own.
        {"a letter of another script", "555\u05D01234",
         u"\u2066\u2066"
         u"555\u2069\u05D0\u2066"
         u"1234\u2069\u2069",
         std::nullopt},
        {"a letter before a grouped number", "\u05D0 +33 6 12 34",
         u"\u2066\u05D0 \u2066+33 6 12 34\u2069\u2069", std::nullopt},
        {"a control",
         "555\x01"
         "1234",
         u"555\u00011234", std::nullopt},
        {"nothing", "", u"", std::nullopt},
        {"nothing but marks", "\u200F\u200B", u"\u200B", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QString::fromStdU16String(row.shown), ShownNumber(row.received).Text());
        EXPECT_EQ(row.dialled, DialedNumber(row.received));
    }
}

// A party in a cell always shows its number, the number a call back dials: where both do not fit
// the name gives way, down to its ellipsis or altogether, and a number too long for the cell ends
// in the ellipsis. A name with line breaks stays on its line.
TEST(ShownPartyLine, TheNumberAlwaysShows) {
    const QFontMetrics metrics(QFont(QStringLiteral("Liberation Sans"), 9));
    const QChar ellipsis(0x2026);
    const auto width = [&](const char* text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text));
    };
    struct Row {
        const char* name;
        std::string partyName;
        std::string number;
        int width;
        std::u16string starts;  // what the line starts with
        std::u16string ends;    // and ends with
        bool cut;               // whether it holds the ellipsis
    };
    const Row rows[] = {
        {"both fit", "Ann Baker", "201", width("Ann Baker 201"), u"Ann Baker 201", u"", false},
        {"the name gives way", "Ann Baker", "5551234", width("Ann Ba 5551234"), u"Ann",
         u"\u2026 5551234", true},
        {"a name that looks like a number", "Bank 5550000", "5551234", width("Bank 555 5551234"),
         u"Bank", u"\u2026 5551234", true},
        {"no room for the name", "Ann Baker", "5551234", width("5551234 A"), u"5551234", u"5551234",
         false},
        {"a number padded with blanks", "Bank", "5551234" + std::string(120, ' ') + "999",
         width("Bank 5551234 999 and more"), u"5551234", u"\u2026", true},
        {"a number with line feeds", "Bank", "5551234\n\n\n\n\n999", 1000, u"Bank 5551234     999",
         u"", false},
        {"a name with a line break", "Ann Baker\r\n201", "6669999", 1000, u"Ann Baker 201 6669999",
         u"", false},
        {"a right-to-left name beside a grouped number", "\u05E9\u05E8\u05D4", "+33 6 12 34",
         width("\u05E9\u05E8\u05D4 +33 6 12 34") - 1, u"\u2068", u"\u2069 \u2066+33 6 12 34\u2069",
         true},
        {"no name", "", "5551234", width("5551234"), u"5551234", u"", false},
        {"no number", "Ann Baker", "", width("Ann B"), u"An", u"\u2026", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString line = ShownPartyLine(row.partyName, row.number, metrics, row.width).Text();
        EXPECT_TRUE(line.startsWith(QString::fromStdU16String(row.starts))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QString::fromStdU16String(row.ends))) << line.toStdString();
        EXPECT_EQ(row.cut, line.contains(ellipsis)) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')));
        EXPECT_LE(metrics.horizontalAdvance(line), std::max(row.width, 0));
    }
}

// A prepared text cut for a place that holds no more keeps whole characters, says it was cut and
// closes the isolates it cut into, so what follows it keeps its own order.
TEST(ShownString, ACutKeepsWholeCharactersAndClosesItsIsolates) {
    struct Row {
        const char* name;
        ShownString shown;
        qsizetype most;
        std::u16string cut;
    };
    const Row rows[] = {
        {"short enough", ShownText(std::string_view("abc")), 3, u"abc"},
        {"cut", ShownText(std::string_view("abcdef")), 4, u"abc\u2026"},
        {"a pair kept whole", ShownText(std::string_view("ab\U0001F600")), 3, u"ab\u2026"},
        {"an isolate cut into", ShownParty("\u05D0\u05D1\u05D2", "201"), 3,
         u"\u2068\u05D0\u2026\u2069"},
        {"two isolates, one closed", ShownParty("\u05D0", "12345"), 7,
         u"\u2068\u05D0\u2069 \u20661\u2026\u2069"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(QString::fromStdU16String(row.cut), row.shown.Cut(row.most).Text());
    }
}

}  // namespace
