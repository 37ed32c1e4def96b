/*
 * Wraps a text into lines inside a rectangle and finds the links in what was laid out.
 * WrapTextLines splits the text into paragraphs at line feeds and lets FindWrapPosition choose
 * each break. It fills WrappedLine records whose start and end count units of the text.
 * FindLineOfChar and CharPosition look offsets up in those records. LayoutLinkText uses them to
 * split each link word into one rectangle per line it crosses, so the lines must be built first,
 * in order of start.
 */
#include "controls/TextLayout.h"

#include <QRegularExpression>
#include <algorithm>

#include "controls/ShownText.h"
#include "controls/TextMeasurer.h"

// These are the units that end a word when links are searched. The list is built on the first call
// and shared after that.
const std::vector<QChar>& LinkDelimiters() {
    static const std::vector<QChar> delimiters = {QChar(' '),  QChar('\''), QChar('"'),
                                                  QChar('\t'), QChar('\r'), QChar('\n')};
    return delimiters;
}

const std::vector<QString>& LinkPrefixes() {
    static const std::vector<QString> prefixes = {
        QStringLiteral("http://"), QStringLiteral("https://"), QStringLiteral("www."),
        QStringLiteral("mailto:"), QStringLiteral("ftp://"),   QStringLiteral("file:")};
    return prefixes;
}

// Returns the index of the last unit that stays on the line, so the caller takes one more. The
// line breaks after a blank where one fits; otherwise it is cut inside the word, shrinking from
// the estimate width/charWidth. With 10-pixel units, width 100 and "hello world again", the blank
// at 5 fits (50) but the one at 11 does not (110). It returns 5, so the line is "hello ".
int FindWrapPosition(const TextMeasurer& measurer, int width, int charWidth, QStringView whole) {
    if (width <= 0) {
        return static_cast<int>(whole.size()) - 1;
    }
    // What lies past this stretch cannot fit on the line: never measure it.
    const QStringView text = whole.left(UnitsForWidth(whole, width));
    const int length = static_cast<int>(text.size());
    const auto widthOf = [&](int count) { return measurer.TextWidth(text.left(count).toString()); };
    if (widthOf(length) <= width) {
        return length - 1;
    }
    const int fitting = charWidth > 0 ? width / charWidth : length;
    int previous = 0;
    int end = 0;
    for (;;) {
        previous = end;
        // The search starts after previous, so a blank at index 0 never breaks the line. Tabs are
        // searched for only where no blank is left.
        end = static_cast<int>(text.indexOf(QChar(' '), previous + 1));
        if (end < 0) {
            end = static_cast<int>(text.indexOf(QChar('\t'), previous + 1));
        }
        int cut;
        if (end < 0) {
            if (previous > 0) {
                return previous;
            }
            cut = std::min(length, fitting);
        } else {
            if (widthOf(end) > width && previous > 0) {
                return previous;
            }
            cut = std::min(end, fitting);
        }
        while (cut > 0 && widthOf(cut) > width) {
            --cut;
        }
        if (end < 0 || widthOf(end) >= width) {
            return cut;
        }
    }
}

int FindWrapPosition(const TextMeasurer& measurer, int width, int charWidth, const QString& text) {
    return FindWrapPosition(measurer, width, charWidth, QStringView(text));
}

// The span divided by the line height, rounded up and never below one. Top 0, bottom 25 and height
// 12 give (25+11)/12 = 3.
int LinesBetween(int top, int bottom, int lineHeight) {
    return lineHeight > 0 ? std::max(1, (bottom - top + lineHeight - 1) / lineHeight) : 1;
}

// A negative maxLines counts as none, which gives 0.
qsizetype CharsForLines(int width, int maxLines) {
    // Each line takes at most its stretch and the line feed after it.
    return static_cast<qsizetype>(std::max(maxLines, 0)) * (CharsForWidth(width) + 1);
}

// Stacks lines down from the rectangle's top, one lineHeight each, until the text ends or maxLines
// lines exist. Returns the bottom of the last line plus 2, or top+2 when nothing was laid out. The
// caller's text is emptied on return.
int WrapTextLines(const TextMeasurer& measurer, QString& text, std::vector<WrappedLine>& lines,
                  const QRect& rect, int maxLines, bool* cut) {
    lines.clear();
    if (cut != nullptr) {
        *cut = false;
    }
    const int lineHeight = measurer.LineHeight();
    const int charWidth = measurer.CharacterSpacing() + measurer.AverageCharWidth();
    int y = rect.top();
    int offset = 0;

    // Lays out one paragraph; false when the line limit left some of it out.
    const auto layOut = [&](QStringView paragraph) {
        qsizetype at = 0;
        while (at < paragraph.size()) {
            if (static_cast<int>(lines.size()) >= maxLines) {
                return false;
            }
            y += lineHeight;
            const QStringView rest = paragraph.mid(at);
            const int last = FindWrapPosition(measurer, rect.width(), charWidth, rest);
            // At least one unit is taken per line, so the loop advances even when FindWrapPosition
            // gives -1.
            const int taken = std::max(last + 1, 1);
            WrappedLine line;
            line.text = rest.left(taken).toString();
            // Only the drawn text loses its carriage returns; start and end still count them.
            line.text.remove(QChar('\r'));
            line.rect = QRect(rect.left(), y - lineHeight, rect.width(), lineHeight);
            line.start = offset;
            line.end = offset + taken;
            lines.push_back(std::move(line));
            offset += taken;
            at += taken;
        }
        return true;
    };

    // Paragraphs end at line feeds. A line feed after a line feed is a blank line in the line
    // feed's place; after a carriage return it goes with the paragraph, else it stays for the
    // next pass, which makes it a blank line.
    const QStringView all(text);
    qsizetype position = 0;
    bool whole = true;
    for (qsizetype feed = all.indexOf(QChar('\n')); whole && feed >= 0;
         feed = all.indexOf(QChar('\n'), position)) {
        if (feed == position) {
            whole = layOut(u" ");
            position += 1;
        } else if (all[feed - 1] == QChar('\r')) {
            whole = layOut(all.mid(position, feed - position));
            position = feed + 1;
        } else {
            whole = layOut(all.mid(position, feed - position));
            position = feed;
        }
    }
    if (whole) {
        whole = layOut(all.mid(position));
    }
    if (cut != nullptr) {
        *cut = !whole;
    }
    text.clear();
    return y + 2;
}

// An index past the end counts as a delimiter, so the last word of the text is closed.
bool IsLinkDelimiter(const QString& text, int index) {
    if (text.isEmpty() || index >= text.size()) {
        return true;
    }
    const auto& delimiters = LinkDelimiters();
    return std::find(delimiters.begin(), delimiters.end(), text.at(index)) != delimiters.end();
}

bool IsLinkWord(const QString& word, bool& isEmail) {
    if (word.size() > kMaxLinkWordLength) {
        return false;
    }
    static const QRegularExpression mail(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(\w+[._]?\w*@\w+(\.\w+)+)")),
        QRegularExpression::CaseInsensitiveOption);
    const QString lower = word.toLower();
    if (mail.match(lower).hasMatch()) {
        isEmail = true;
        return true;
    }
    for (const QString& prefix : LinkPrefixes()) {
        if (lower.size() > prefix.size() && lower.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

int FindLineOfChar(const std::vector<WrappedLine>& lines, int offset) {
    // Lines follow each other: the one that holds the offset is the last that starts at or
    // before it.
    const auto after =
        std::partition_point(lines.begin(), lines.end(),
                             [offset](const WrappedLine& line) { return line.start <= offset; });
    if (after == lines.begin()) {
        return -1;
    }
    const auto found = std::prev(after);
    // With lines [0,6) and [6,12), offset 6 gives 1 and offset 12 gives -1.
    return offset < found->end ? static_cast<int>(found - lines.begin()) : -1;
}

// x is the width of the line's units before offset-1, so CharPosition(p) gives the left edge of
// unit p-1. It is 0 for a line's start and the unit after it, and (-1,-1) for an offset on no
// line.
void CharPosition(const TextMeasurer& measurer, const std::vector<WrappedLine>& lines, int offset,
                  QPoint& point) {
    point = QPoint(-1, -1);
    const int index = FindLineOfChar(lines, offset);
    if (index < 0) {
        return;
    }
    const WrappedLine& line = lines[index];
    const int count = offset - line.start - 1;
    point = QPoint(count > 0 ? measurer.TextWidth(line.text.left(count)) : 0, line.rect.top());
}

int LayoutLinkText(const TextMeasurer& measurer, const QString& source,
                   const std::vector<WrappedLine>& lines, std::vector<LinkInfo>& links) {
    links.clear();
    QString text = source;
    text.remove(QChar('\r'));
    const int lineHeight = measurer.LineHeight();
    // Only what was laid out gets links; a word running on past the last line is no link.
    const int length =
        std::min(static_cast<int>(text.size()), lines.empty() ? 0 : lines.back().end);
    const auto topOf = [&lines](int offset) {
        const int index = FindLineOfChar(lines, offset);
        return index >= 0 ? lines[index].rect.top() : -1;
    };

    int wordStart = 0;
    for (int i = 0; i <= length; ++i) {
        if (!IsLinkDelimiter(text, i)) {
            continue;
        }
        const QString word = text.mid(wordStart, i - wordStart);
        bool isEmail = false;
        if (!word.isEmpty() && IsLinkWord(word, isEmail)) {
            const int first = wordStart;
            LinkInfo link;
            QPoint point;
            // first+1 gives the left edge of the word's first unit.
            CharPosition(measurer, lines, first + 1, point);
            int x = point.x();
            int line = FindLineOfChar(lines, first);
            int segmentStart = first;
            // Emits a segment each time the line changes and at the word's end. A word from 4 to
            // 15 over lines [0,10) and [10,20) gives [4,10) on the first line and [10,15) at x 0
            // on the second.
            for (int p = first; p <= i; ++p) {
                const int lineOfP = FindLineOfChar(lines, p);
                if (lineOfP == line && p != i) {
                    continue;
                }
                LinkSegment segment;
                segment.text = text.mid(segmentStart, p - segmentStart);
                // p-1 is the segment's last unit, so its top is that of the line the segment sits
                // on.
                const int top = topOf(p - 1);
                segment.rect = QRect(x, top, measurer.TextWidth(segment.text), lineHeight);
                link.segments.push_back(std::move(segment));
                CharPosition(measurer, lines, p, point);
                x = point.x();
                segmentStart = p;
                line = lineOfP;
            }
            link.start = first;
            link.length = i - first;
            // Mail addresses get the mailto: prefix; other words are targets as written, not
            // lowercased.
            link.target = isEmail ? QStringLiteral("mailto:%1").arg(word) : word;
            links.push_back(std::move(link));
        }
        wordStart = i + 1;
    }
    return 0;
}
