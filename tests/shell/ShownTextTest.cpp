#include <gtest/gtest.h>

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
        // Right-to-left letters and the marks reorder only as letters do: they stay.
        {"hebrew", u"\u05E9\u05DC\u05D5\u05DD 200", u"\u05E9\u05DC\u05D5\u05DD 200"},
        {"marks", u"a\u200Fb\u200Ec\u061C", u"a\u200Fb\u200Ec\u061C"},
        {"neighbours", u"\u2029\u202F\u2065\u206A", u"\u2029\u202F\u2065\u206A"},
        {"pair", u"\U0001F600\u202E", u"\U0001F600"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString received = QString::fromStdU16String(row.received);
        EXPECT_EQ(QString::fromStdU16String(row.shown), ShownText(QStringView(received)));
        EXPECT_EQ(QString::fromStdU16String(row.shown), ShownText(received.toStdString()));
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
        EXPECT_EQ(QString::fromStdU16String(row.shown), ShownText(row.received, row.maxChars));
    }
    // Only a prefix of a huge text is decoded.
    const std::string huge(3 * 1024 * 1024, 'x');
    EXPECT_EQ(CharsForWidth(175), ShownText(huge, CharsForWidth(175)).size());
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
                  ShownOneLine(QStringView(received), row.maxChars));
        EXPECT_EQ(QString::fromStdU16String(row.shown),
                  ShownOneLine(received.toStdString(), row.maxChars));
    }
}

}  // namespace
