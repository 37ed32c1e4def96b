/*
 * Tests the layout functions with a fixed-width measurer, so every wrap point, offset and
 * rectangle can be worked out by hand. WrapTextLines takes the text by reference, empties it, and
 * fills WrappedLine entries with offsets and stacked rectangles. LayoutLinkText then reads the
 * original text together with those lines to build LinkInfo entries whose segments sit on the
 * wrapped lines. Smaller pieces are checked on their own: FindWrapPosition, IsLinkWord,
 * IsLinkDelimiter, FindLineOfChar and CharPosition. So are the link-opening filters OpenLink and
 * LinkOpenAddress, which decide what reaches an opener.
 */
#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "controls/OpenLink.h"
#include "controls/ShownText.h"
#include "controls/TextLayout.h"
#include "controls/TextMeasurer.h"

namespace {

// Every character 10 pixels wide, lines 16 pixels high.
struct FixedWidth : TextMeasurer {
    int TextWidth(const QString& text) const override { return 10 * static_cast<int>(text.size()); }
    int LineHeight() const override { return 16; }
    int AverageCharWidth() const override { return 10; }
};

struct Line {
    QString text;
    int start;
    int end;
    bool operator==(const Line&) const = default;
};

// A line vector seeded with one entry proves the call clears it. The check on each line's
// rectangle proves lines stack at 16-pixel steps from the top edge at 20 and take the full width.
std::vector<Line> Wrap(const QString& source, int width, int* bottom = nullptr,
                       std::vector<WrappedLine>* out = nullptr) {
    FixedWidth measurer;
    QString text = source;
    std::vector<WrappedLine> lines{WrappedLine{}};  // emptied first
    const int result = WrapTextLines(measurer, text, lines, QRect(5, 20, width, 500));
    EXPECT_TRUE(text.isEmpty());
    if (bottom != nullptr) {
        *bottom = result;
    }
    std::vector<Line> simple;
    for (size_t i = 0; i < lines.size(); ++i) {
        // For example, the third line (i = 2) must be QRect(5, 52, width, 16).
        EXPECT_EQ(QRect(5, 20 + 16 * static_cast<int>(i), width, 16), lines[i].rect);
        simple.push_back({lines[i].text, lines[i].start, lines[i].end});
    }
    if (out != nullptr) {
        *out = lines;
    }
    return simple;
}

void PrintTo(const Line& line, std::ostream* os) {
    *os << '"' << line.text.toStdString() << "\" " << line.start << ".." << line.end;
}

// A CR LF pair takes one offset position and stays with its line, so "abc\r\n" is one line
// spanning 0..4. A bare line feed becomes a line of its own holding one blank, so "a\nb" gives
// three lines. For "hello world again" at width 100 only 10 characters fit, so the break comes
// after the blank at index 5. At width 25, two characters fit and one more is taken, so "abcdef"
// splits into "abc" and "def".
TEST(WrapTextLines, LineFeedsCarriageReturnsAndOffsets) {
    struct Row {
        const char* text;
        int width;
        std::vector<Line> lines;
    };
    const Row rows[] = {
        {"a\r\nb", 100, {{"a", 0, 2}, {"b", 2, 3}}},
        {"a\nb", 100, {{"a", 0, 1}, {" ", 1, 2}, {"b", 2, 3}}},
        {"a\n\nb", 100, {{"a", 0, 1}, {" ", 1, 2}, {" ", 2, 3}, {"b", 3, 4}}},
        {"abc\r\n", 100, {{"abc", 0, 4}}},
        {"abc\n", 100, {{"abc", 0, 3}, {" ", 3, 4}}},
        {"\r\nx", 100, {{"", 0, 1}, {"x", 1, 2}}},
        {"", 100, {}},
        // The break falls after the last blank that fits; the blank stays on the line.
        {"hello world again", 100, {{"hello ", 0, 6}, {"world ", 6, 12}, {"again", 12, 17}}},
        {"tab\tsep\tare\tbreaks", 100, {{"tab\tsep\t", 0, 8}, {"are\tbreaks", 8, 18}}},
        // A word wider than the line is cut with one character more than fits.
        {"abcdefghijklmno", 100, {{"abcdefghijk", 0, 11}, {"lmno", 11, 15}}},
        {"abcdef", 25, {{"abc", 0, 3}, {"def", 3, 6}}},
        // Without width the paragraph stays whole.
        {"no width at all", 0, {{"no width at all", 0, 15}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.lines, Wrap(row.text, row.width));
    }
}

// The bottom is the top edge plus the line heights plus 2: 20 + 3 × 16 + 2 = 70 for "a\nb". An
// empty text gives 20 + 2 = 22.
TEST(WrapTextLines, ReturnsTheBottomOfTheLastLinePlusTwo) {
    int bottom = 0;
    Wrap("a\nb", 100, &bottom);
    EXPECT_EQ(20 + 3 * 16 + 2, bottom);
    Wrap("", 100, &bottom);
    EXPECT_EQ(22, bottom);
}

// The fixed widths, counting every character measured.
struct CountingWidth : FixedWidth {
    // measured is mutable because TextWidth is const, and it adds up every character passed in.
    int TextWidth(const QString& text) const override {
        measured += text.size();
        return FixedWidth::TextWidth(text);
    }
    mutable qsizetype measured = 0;
};

// "word " × 2000 is 10000 characters with two words per line, giving 1000 lines. 20000 x's cut
// every 11 give 1818 full lines (19998 characters) plus a line of 2, which is 1819. With CR LF
// each pair counts as one position, so the offsets end at 3 × 3000 = 9000.
TEST(WrapTextLines, LongTextsLineByLine) {
    const QString words = QString("word ").repeated(2000);
    const QString unbroken(20000, QChar('x'));
    const QString feeds = QString("ab\n").repeated(3000);
    const QString crlf = QString("ab\r\n").repeated(3000);
    struct Row {
        const char* name;
        QString text;
        size_t count;
        Line first;
        Line last;
    };
    const Row rows[] = {
        // Two words fit a line of 100 pixels; the blank stays at its end.
        {"words", words, 1000, {"word word ", 0, 10}, {"word word ", 9990, 10000}},
        // A word too wide is cut after 11 characters, again and again.
        {"unbroken", unbroken, 1819, {QString(11, 'x'), 0, 11}, {QString(2, 'x'), 19998, 20000}},
        {"line feeds", feeds, 6000, {"ab", 0, 2}, {" ", 8999, 9000}},
        {"carriage returns", crlf, 3000, {"ab", 0, 3}, {"ab", 8997, 9000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Line> lines = Wrap(row.text, 100);
        ASSERT_EQ(row.count, lines.size());
        EXPECT_EQ(row.first, lines.front());
        EXPECT_EQ(row.last, lines.back());
        // Consecutive lines must meet exactly, leaving no gap or overlap in the offsets.
        for (size_t i = 1; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i - 1].end, lines[i].start);
        }
    }
}

// The number of characters measured must stay within CharsForWidth(width) times the text length.
// This holds for wrapping and, separately, for link layout, however long a single word or line
// runs.
TEST(WrapTextLines, MeasuresOnlyAStretchOfEachLine) {
    const QString shortWords = QString("ab ").repeated(20000);
    const QString mixed = QString("x").repeated(5000) + " " + QString("word ").repeated(3000) +
                          QString("\n").repeated(5000);
    struct Row {
        const char* name;
        QString text;
    };
    const Row rows[] = {
        {"one word", QString(60000, QChar('x'))},
        {"short words", shortWords},
        {"long word, words, line feeds", mixed},
        {"links", QString("www.example.com ").repeated(4000)},
    };
    for (const int width : {100, 1000}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + " in " + std::to_string(width));
            CountingWidth measurer;
            QString text = row.text;
            std::vector<WrappedLine> lines;
            WrapTextLines(measurer, text, lines, QRect(0, 0, width, 10));
            ASSERT_FALSE(lines.empty());
            // Each character costs at most a stretch of a line, however long the text runs on.
            const qsizetype bound = CharsForWidth(width) * row.text.size();
            EXPECT_LE(measurer.measured, bound);
            std::vector<LinkInfo> links;
            // The counter is reset so that link layout is held to the bound by itself.
            measurer.measured = 0;
            LayoutLinkText(measurer, row.text, lines, links);
            EXPECT_LE(measurer.measured, bound);
        }
    }
}

// Lines stop at maxLines and cut reports whether text was left over. A trailing CR LF belongs to
// the last line, so "abc\r\n" at one line is not cut. A link that would run past the last kept
// line is dropped, not shortened.
TEST(WrapTextLines, LaysOutNoMoreThanTheLineLimit) {
    struct Row {
        const char* text;
        int maxLines;
        std::vector<Line> lines;
        bool cut;
        std::vector<QString> links;
    };
    const Row rows[] = {
        {"hello world again", 2, {{"hello ", 0, 6}, {"world ", 6, 12}}, true, {}},
        {"hello world again",
         3,
         {{"hello ", 0, 6}, {"world ", 6, 12}, {"again", 12, 17}},
         false,
         {}},
        {"a\nb", 1, {{"a", 0, 1}}, true, {}},
        {"a\nb", 2, {{"a", 0, 1}, {" ", 1, 2}}, true, {}},
        {"abc\r\n", 1, {{"abc", 0, 4}}, false, {}},
        {"", 0, {}, false, {}},
        {"x", 0, {}, true, {}},
        // A link cut off by the limit is no link: its target would be wrong.
        {"www.a.b.c www.abcdefghijklmnop",
         2,
         {{"www.a.b.c ", 0, 10}, {"www.abcdefg", 10, 21}},
         true,
         {"www.a.b.c"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " / " + std::to_string(row.maxLines));
        FixedWidth measurer;
        QString text = row.text;
        std::vector<WrappedLine> lines;
        // cut starts as the opposite of the expected answer, so the row fails if the call never
        // writes it.
        bool cut = !row.cut;
        const int bottom =
            WrapTextLines(measurer, text, lines, QRect(0, 0, 100, 1), row.maxLines, &cut);
        std::vector<Line> simple;
        for (const WrappedLine& line : lines) {
            simple.push_back({line.text, line.start, line.end});
        }
        EXPECT_EQ(row.lines, simple);
        EXPECT_EQ(row.cut, cut);
        // With the top at 0, the bottom is 16 per line plus 2.
        EXPECT_EQ(16 * static_cast<int>(lines.size()) + 2, bottom);
        std::vector<LinkInfo> links;
        LayoutLinkText(measurer, row.text, lines, links);
        std::vector<QString> targets;
        for (const LinkInfo& link : links) {
            targets.push_back(link.target);
        }
        EXPECT_EQ(row.links, targets);
    }
}

// The result is the index of the last character on the line. "aaaa bbbb cccc" at 85 fits 8
// characters, so it breaks after the blank at 4. At 95, 9 fit, yet the blank at 9 still stays on
// the line. One character is always taken even when none fits, and empty text gives -1.
TEST(FindWrapPosition, LastCharacterOfTheNextLine) {
    FixedWidth measurer;
    struct Row {
        const char* text;
        int width;
        int last;
    };
    const Row rows[] = {
        {"short", 100, 4},
        {"aaaa bbbb cccc", 100, 9},
        {"aaaa bbbb cccc", 95, 9},
        {"aaaa bbbb cccc", 85, 4},
        {"aaaaaaaaaaaa", 100, 10},
        {"a b", 5, 0},
        {"ab", 5, 0},
        {"", 100, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.last, FindWrapPosition(measurer, row.width, 10, row.text));
    }
}

// The prefixes are matched whatever their case, but a prefix with nothing after it is not a link.
// Bare mail addresses also set email. They need a dot after '@', a local part that is not empty,
// and at most one dot in the local part. The 3007-character word is refused.
TEST(LinkWords, PrefixesAndMailAddresses) {
    struct Row {
        QString word;
        bool link;
        bool email;
    };
    const Row rows[] = {
        {"http://example.com", true, false},
        {"HTTPS://EXAMPLE.COM", true, false},
        {"www.example.com", true, false},
        {"WWW.x", true, false},
        {"mailto:bob@example.com", true, false},
        {"ftp://files.example.com", true, false},
        {"file:thing", true, false},
        {"http://", false, false},
        {"www.", false, false},
        {"example.com", false, false},
        {"bob@example.com", true, true},
        {"first.last@mail.example.org", true, true},
        {"First_Last@Example.COM", true, true},
        {"bob@localhost", false, false},
        {"a.b.c@example.com", false, false},
        {"@example.com", false, false},
        {"http://" + QString(3000, 'a'), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word.left(40).toStdString());
        bool email = false;
        EXPECT_EQ(row.link, IsLinkWord(row.word, email));
        EXPECT_EQ(row.email, email);
    }
}

// The odd positions hold a blank, an apostrophe, a quote, a tab, a CR and an LF, and the even
// positions hold letters. The position just past the end also counts as a delimiter.
TEST(LinkDelimiters, BlanksQuotesTabsLineEndsAndTheEnd) {
    const QString text = "a b'c\"d\te\rf\ng";
    for (int i = 0; i < text.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i % 2 == 1, IsLinkDelimiter(text, i));
    }
    EXPECT_TRUE(IsLinkDelimiter(text, static_cast<int>(text.size())));
    EXPECT_TRUE(IsLinkDelimiter(QString(), 0));
}

struct Segment {
    QRect rect;
    QString text;
    bool operator==(const Segment&) const = default;
};

void PrintTo(const Segment& segment, std::ostream* os) {
    *os << '"' << segment.text.toStdString() << "\" at " << segment.rect.x() << ","
        << segment.rect.y() << " " << segment.rect.width() << "x" << segment.rect.height();
}

struct Link {
    int start;
    int length;
    QString target;
    std::vector<Segment> segments;
    bool operator==(const Link&) const = default;
};

void PrintTo(const Link& link, std::ostream* os) {
    *os << link.start << "+" << link.length << " " << link.target.toStdString() << " [";
    for (const Segment& segment : link.segments) {
        PrintTo(segment, os);
        *os << "; ";
    }
    *os << "]";
}

// A copy is wrapped because WrapTextLines empties its text, while LayoutLinkText gets the
// untouched source. Every link must come back with active set to 1, hover set to 0, and a return
// value of 0.
std::vector<Link> Links(const QString& source, int width) {
    FixedWidth measurer;
    std::vector<WrappedLine> lines;
    QString copy = source;
    WrapTextLines(measurer, copy, lines, QRect(0, 0, width, 500));
    std::vector<LinkInfo> links{LinkInfo{}};  // emptied first
    EXPECT_EQ(0, LayoutLinkText(measurer, source, lines, links));
    std::vector<Link> simple;
    for (const LinkInfo& link : links) {
        EXPECT_EQ(1, link.active);
        EXPECT_EQ(0, link.hover);
        Link entry{link.start, link.length, link.target, {}};
        for (const LinkSegment& segment : link.segments) {
            entry.segments.push_back({segment.rect, segment.text});
        }
        simple.push_back(entry);
    }
    return simple;
}

TEST(LayoutLinkText, LinksTargetsAndSegments) {
    struct Row {
        const char* text;
        int width;
        std::vector<Link> links;
    };
    const Row rows[] = {
        {"see http://x.org now",
         400,
         {{4, 12, "http://x.org", {{QRect(40, 0, 120, 16), "http://x.org"}}}}},
        {"mail bob@example.com",
         400,
         {{5, 15, "mailto:bob@example.com", {{QRect(50, 0, 150, 16), "bob@example.com"}}}}},
        {"Go to WWW.Example.com",
         400,
         {{6, 15, "WWW.Example.com", {{QRect(60, 0, 150, 16), "WWW.Example.com"}}}}},
        {"only http:// here", 400, {}},
        {"quoted \"www.a.b\" word", 400, {{8, 7, "www.a.b", {{QRect(80, 0, 70, 16), "www.a.b"}}}}},
        // After CR LF the link's offset counts the line feed where the carriage return was.
        {"a\r\nwww.b.c", 400, {{2, 7, "www.b.c", {{QRect(0, 16, 70, 16), "www.b.c"}}}}},
        {"a\nwww.b.c", 400, {{2, 7, "www.b.c", {{QRect(0, 32, 70, 16), "www.b.c"}}}}},
        // A link wrapped over two lines: the second part starts at the next line's left edge.
        {"go www.abcdefghijk.com",
         100,
         {{3,
           19,
           "www.abcdefghijk.com",
           {{QRect(0, 16, 110, 16), "www.abcdefg"}, {QRect(0, 32, 80, 16), "hijk.com"}}}}},
        {"http://a.b and https://c.d",
         400,
         {{0, 10, "http://a.b", {{QRect(0, 0, 100, 16), "http://a.b"}}},
          {15, 11, "https://c.d", {{QRect(150, 0, 110, 16), "https://c.d"}}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.links, Links(row.text, row.width));
    }
}

TEST(LayoutLinkText, LineAndCharacterLookUps) {
    std::vector<WrappedLine> lines;
    Wrap("hello world again", 100, nullptr, &lines);
    FixedWidth measurer;
    EXPECT_EQ(0, FindLineOfChar(lines, 0));
    EXPECT_EQ(0, FindLineOfChar(lines, 5));
    EXPECT_EQ(1, FindLineOfChar(lines, 6));
    EXPECT_EQ(2, FindLineOfChar(lines, 16));
    EXPECT_EQ(-1, FindLineOfChar(lines, 17));
    QPoint point;
    CharPosition(measurer, lines, 8, point);
    EXPECT_EQ(QPoint(10, 36), point);
    CharPosition(measurer, lines, 6, point);
    EXPECT_EQ(QPoint(0, 36), point);
    CharPosition(measurer, lines, 40, point);
    EXPECT_EQ(QPoint(-1, -1), point);
}

TEST(OpenLink, OnlyWebAndMailLinksReachTheOpener) {
    std::vector<std::string> opened;
    const LinkOpenFunction opener = [&opened](const std::string& address) {
        opened.push_back(address);
        return true;
    };
    struct Row {
        const char* link;
        std::optional<std::string> address;
    };
    const Row rows[] = {
        {"http://example.com/a?b=c", "http://example.com/a?b=c"},
        {"https://example.org", "https://example.org"},
        {"www.example.com", "http://www.example.com"},
        {"WWW.Example.com/Path", "http://www.example.com/Path"},
        {"HTTP://X.ORG", "http://x.org"},
        {"mailto:bob@example.com", "mailto:bob@example.com"},
        {"file:///etc/passwd", std::nullopt},
        {"file:thing", std::nullopt},
        {"ftp://files.example.com", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"http://", std::nullopt},
        {"mailto:", std::nullopt},
        {"--help", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        opened.clear();
        EXPECT_EQ(row.address.has_value(), OpenLink(row.link, opener));
        if (row.address) {
            EXPECT_EQ(std::vector<std::string>{*row.address}, opened);
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
}

// Only the subject, body, cc and bcc fields are kept, and every other field is dropped. A name is
// compared after percent-decoding and without regard to case, so "%61ttach" is dropped. An encoded
// ampersand stays inside its value, and an empty query loses its '?'. The scheme is lowercased but
// the address keeps its case.
TEST(OpenLink, MailLinksPassOnOnlyTheirSubjectBodyAndCopies) {
    struct Row {
        const char* link;
        const char* address;
    };
    const Row rows[] = {
        {"mailto:bob@example.com?subject=Hi&body=See%20you",
         "mailto:bob@example.com?subject=Hi&body=See%20you"},
        {"mailto:bob@example.com?cc=ann@example.com&bcc=cy@example.com",
         "mailto:bob@example.com?cc=ann@example.com&bcc=cy@example.com"},
        {"mailto:bob@example.com?attach=/etc/passwd", "mailto:bob@example.com"},
        {"mailto:bob@example.com?subject=Hi&attach=%2Fetc%2Fpasswd&cc=ann@example.com",
         "mailto:bob@example.com?subject=Hi&cc=ann@example.com"},
        {"mailto:bob@example.com?Attachment=x&X-Mailer=y&in-reply-to=z&to=eve@example.com",
         "mailto:bob@example.com"},
        // Field names count whatever their case or encoding.
        {"mailto:bob@example.com?SUBJECT=Hi&Body=x&%61ttach=y",
         "mailto:bob@example.com?SUBJECT=Hi&Body=x"},
        // An ampersand inside a value stays part of it.
        {"mailto:bob@example.com?body=a%26attach%3Dx",
         "mailto:bob@example.com?body=a%26attach%3Dx"},
        {"mailto:bob@example.com?", "mailto:bob@example.com"},
        {"MAILTO:Bob@Example.com?subject=Hi", "mailto:Bob@Example.com?subject=Hi"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(std::optional<std::string>(row.address), LinkOpenAddress(row.link));
    }
}

}  // namespace
