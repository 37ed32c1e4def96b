// A received text laid out in the lines a pop-up's column shows down to the bottom of its screen.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "controls/TextMeasurer.h"
#include "popups/FittedLines.h"

namespace {

// Every character 10 pixels wide, lines 16 pixels high.
struct FittedLinesMeasurer : TextMeasurer {
    // With every character 10 pixels wide, a column 80 pixels wide holds exactly eight characters,
    // so "one two " fills one line and "three" starts the next.
    int TextWidth(const QString& text) const override { return 10 * static_cast<int>(text.size()); }
    int LineHeight() const override { return 16; }
    int AverageCharWidth() const override { return 10; }
};

TEST(FitTextLines, LaysOutWhatTheColumnShowsDownToTheScreensBottom) {
    constexpr int kLeft = 5;
    constexpr int kTop = 20;
    // Three mebibytes of one unbroken word, with a bottom that leaves room for two lines, shows
    // that the layout stops at the screen's bottom and does not lay out the whole text.
    const std::string huge(3 * 1024 * 1024, 'x');
    struct Row {
        const char* name;
        std::string text;
        int width;
        int bottom;
        std::vector<std::u16string> lines;
    };
    // Rows with a bottom of kTop + 32 = 52 hold two lines (y 20 and 36, the second ending at 52).
    // A third line would start at 52: with bottom 53 it still shows in part, but with bottom 52 it
    // is left out and the second line ends in an ellipsis.
    const Row rows[] = {
        {"fits", "hello", 100, 500, {u"hello"}},
        {"empty", "", 100, 500, {}},
        {"wraps after a blank", "one two three", 80, 500, {u"one two ", u"three"}},
        // The layout cuts a word wider than a line with one character more than fits.
        {"a word wider than the column", "abcdefghij", 40, 500, {u"abcde", u"fghij"}},
        {"line ends", "a\r\nb\r\nc", 100, 500, {u"a", u"b", u"c"}},
        {"fills the screen exactly", "one two three", 80, kTop + 32, {u"one two ", u"three"}},
        {"cut where the screen ends",
         "one two three four",
         80,
         kTop + 32,
         {u"one two ", u"three \u2026"}},
        {"a line that shows in part counts",
         "one two three four",
         80,
         kTop + 33,
         {u"one two ", u"three ", u"four"}},
        {"a screen lower than the column's top shows one line",
         "one two three",
         80,
         0,
         {u"one two \u2026"}},
        {"in its own order", "\u202Eevil.exe \u2066x\u2069", 200, 500, {u"evil.exe x"}},
        {"a huge text", huge, 50, kTop + 32, {u"xxxxxx", u"xxxxxx\u2026"}},
    };
    const FittedLinesMeasurer measurer;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The seeded run must be gone after the call, which shows that FitTextLines replaces the
        // vector's content; the "empty" row expects no runs at all.
        std::vector<PopupTextRun> runs{{"left over", 0, 0}};
        const int bottom =
            FitTextLines(measurer, row.text, QRect(kLeft, kTop, row.width, 1), row.bottom, runs);
        std::vector<std::u16string> lines;
        for (size_t i = 0; i < runs.size(); ++i) {
            // The runs hold UTF-8, so they are converted to UTF-16 to compare with the u""
            // literals, including the ellipsis U+2026.
            lines.push_back(QString::fromStdString(runs[i].text).toStdU16String());
            EXPECT_EQ(runs[i].x, kLeft);
            EXPECT_EQ(runs[i].y, kTop + 16 * static_cast<int>(i));
        }
        EXPECT_EQ(lines, row.lines);
        // For two lines the returned bottom is 20 + 2 * 16 + 2 = 54.
        EXPECT_EQ(bottom, kTop + 16 * static_cast<int>(row.lines.size()) + 2);
    }
}

}  // namespace
