#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringView>
#include <limits>
#include <string_view>

// What a window shows of a text from outside (names, numbers, notes, message bodies, call
// records): the text without the bidirectional embedding, override and isolate controls, so no
// received text can reorder what is drawn around or inside it ("\u202Eevil.exe" stays
// "evil.exe"), and no longer than the window can show, so a huge text costs no more than a short
// one. Every place that shows a received text prepares it here.

inline constexpr qsizetype kWholeText = std::numeric_limits<qsizetype>::max();

// maxChars bounds the UTF-16 units kept; a surrogate pair is never split.
QString ShownText(QStringView received, qsizetype maxChars = kWholeText);
// The same from UTF-8; only the bytes that can give maxChars units are decoded.
QString ShownText(std::string_view received, qsizetype maxChars = kWholeText);
// As ShownText, for a place that shows one line (a list cell, a one-line box, a drag label): each
// line break is a blank, so the text stays on its line and is measured as it is drawn.
QString ShownOneLine(QStringView received, qsizetype maxChars = kWholeText);
QString ShownOneLine(std::string_view received, qsizetype maxChars = kWholeText);
// The start of the UTF-8 text that holds its first maxChars units, ending between two characters:
// what a window keeps of a text it can show only that much of.
std::string_view ShownBytes(std::string_view received, qsizetype maxChars);
// For one line of a width in pixels: no font draws a visible character narrower than one pixel,
// so more units than that can never show.
qsizetype CharsForWidth(int width);
// One line of a received text in a cell of the width: prepared as ShownOneLine does and cut with
// an ellipsis where the font needs it.
QString ShownLine(std::string_view received, const QFontMetrics& metrics, int width);
QString ShownLine(QStringView received, const QFontMetrics& metrics, int width);
// The embedding, override and isolate controls (LRE, RLE, PDF, LRO, RLO, LRI, RLI, FSI, PDI).
bool IsReorderingControl(char16_t unit);
