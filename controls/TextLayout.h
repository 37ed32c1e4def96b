#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringView>
#include <limits>
#include <vector>

class TextMeasurer;

// Free texts (message bodies, notes) laid out in lines that fit a width, with the web and mail
// addresses in them found and placed, so a window can draw them and match clicks. Offsets of
// lines and links count the same positions: a carriage return before a line feed counts where
// the line feed stands in the text without carriage returns.

// One shown line.
struct WrappedLine {
    QString text;  // without carriage returns
    QRect rect;    // the layout's left and right, the line's top and bottom
    int start = 0;
    int end = 0;
};

// The part of a link on one line: x from the line's left edge, y of the line.
struct LinkSegment {
    QRect rect;
    QString text;
};

// One link found in a text.
struct LinkInfo {
    int start = 0;
    int length = 0;
    std::vector<LinkSegment> segments;  // in line order
    int active = 1;
    int hover = 0;   // set and cleared by the window that shows the link
    QString target;  // the word, or "mailto:" and the word for a mail address
};

// Words longer than this are never links: no pattern runs over a huge word from outside.
inline constexpr int kMaxLinkWordLength = 2048;

// The characters that separate words for link detection, and the beginnings of link words.
const std::vector<QChar>& LinkDelimiters();
const std::vector<QString>& LinkPrefixes();

inline constexpr int kAllLines = std::numeric_limits<int>::max();

// Breaks the text into lines of the rectangle's width; the text is used up. Returns the bottom
// of the last line + 2 (the rectangle's top + 2 with no line). A window lays out no more lines
// than it can show: past maxLines the rest of the text is left out and cut (when given) is set.
// Each line measures a stretch of at most CharsForWidth(width) characters, so the time is in
// proportion to the characters laid out, however long a word or the text is.
int WrapTextLines(const TextMeasurer& measurer, QString& text, std::vector<WrappedLine>& lines,
                  const QRect& rect, int maxLines = kAllLines, bool* cut = nullptr);
// The index of the last character of the next line of text, for the width and a character
// width: after the last blank (or tab) that fits, or inside a first word too wide. Only the first
// CharsForWidth(width) characters are looked at: more never fit.
int FindWrapPosition(const TextMeasurer& measurer, int width, int charWidth, QStringView text);
int FindWrapPosition(const TextMeasurer& measurer, int width, int charWidth, const QString& text);
// The lines that show, even in part, between top and bottom; at least one.
int LinesBetween(int top, int bottom, int lineHeight);
// The most characters that maxLines lines of the width take from a text (a line feed included).
qsizetype CharsForLines(int width, int maxLines);
// Finds the links of the text and places them over the lines WrapTextLines made of it with the
// same font; a text cut short by the line limit has links only where it was laid out. Returns 0.
int LayoutLinkText(const TextMeasurer& measurer, const QString& text,
                   const std::vector<WrappedLine>& lines, std::vector<LinkInfo>& links);

// True at the end of the text and at a delimiter.
bool IsLinkDelimiter(const QString& text, int index);
// A mail address (isEmail set) or a word that begins with a link prefix and is longer than it.
bool IsLinkWord(const QString& word, bool& isEmail);
// The first line whose start <= offset < end, -1 when none (lines in order, as laid out).
int FindLineOfChar(const std::vector<WrappedLine>& lines, int offset);
// The x of the character before offset within its line (0 at a line's start) and the line's
// top; (-1, -1) when offset lies on no line.
void CharPosition(const TextMeasurer& measurer, const std::vector<WrappedLine>& lines, int offset,
                  QPoint& point);
