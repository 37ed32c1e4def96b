#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringView>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "controls/ShownString.h"

// What a window shows of a text from outside (names, numbers, notes, message bodies, call
// records): the text without the bidirectional controls and marks, so no received text can
// reorder what is drawn around or inside it ("\u202Eevil.exe" stays "evil.exe",
// "\u200F555\u200F1234" is "5551234"), with no more than a few characters that draw nothing in a
// row (zero-width characters, format controls, combining marks), so none can hide the rest of the
// text or fill its room, and no longer than the window can show, so a huge text costs no more than
// a short one. Every place that shows a received text prepares it here, once: what these give is
// a ShownString, which none of them takes.

inline constexpr qsizetype kWholeText = std::numeric_limits<qsizetype>::max();

// The characters that draw nothing in a row beyond these are dropped: enough for the joiners of
// an emoji sequence and the marks a script stacks on one letter.
inline constexpr int kMostDrawingNothing = 4;

// maxChars bounds the UTF-16 units kept of the characters that take room (the few that draw
// nothing after each come free); a surrogate pair is never split. cut, when given, tells whether
// anything was left out for maxChars.
ShownString ShownText(QStringView received, qsizetype maxChars = kWholeText, bool* cut = nullptr);
// The same from UTF-8; only the bytes that can give maxChars units are decoded.
ShownString ShownText(std::string_view received, qsizetype maxChars = kWholeText);
// As ShownText, for a place that shows one line (a list cell, a one-line box, a drag label): each
// line break is a blank, so the text stays on its line and is measured as it is drawn.
ShownString ShownOneLine(QStringView received, qsizetype maxChars = kWholeText);
ShownString ShownOneLine(std::string_view received, qsizetype maxChars = kWholeText);
// The start of the UTF-8 text that holds its first maxChars units of characters that take room,
// ending between two characters: what a window keeps of a text it can show only that much of.
std::string_view ShownBytes(std::string_view received, qsizetype maxChars);
// For one line of a width in pixels: no font draws a visible character narrower than one pixel,
// so more units than that can never show.
qsizetype CharsForWidth(int width);
// The start of a shown text that holds the CharsForWidth(width) characters that take room: more
// never fit on a line of that width.
qsizetype UnitsForWidth(QStringView shown, int width);
// One line of a received text in a cell of the width: prepared as ShownOneLine does and cut with
// an ellipsis where the font needs it. A text cut for its width always ends in the ellipsis.
ShownString ShownLine(std::string_view received, const QFontMetrics& metrics, int width);
ShownString ShownLine(QStringView received, const QFontMetrics& metrics, int width);
// A number from outside as a one-line text is shown, so that its digits read left to right in the
// order they are dialled: in a left-to-right isolate where it holds a right-to-left character (a
// line of left-to-right characters and digits needs none in the console's languages). A number
// longer than maxChars ends in the ellipsis.
ShownString ShownNumber(std::string_view received, qsizetype maxChars = kWholeText);
// A party as a person reads it ("name number"): where either runs right to left, the name in a
// first-strong isolate (a number written in the name in a left-to-right one), so that its letters
// cannot carry the number or anything beside it into their direction, and the number in a
// left-to-right one; either alone when the other is empty.
ShownString ShownParty(std::string_view name, std::string_view number,
                       qsizetype maxChars = kWholeText);
// The same for a text that sets the two apart ("name [number]"): each prepared as ShownParty
// prepares it, in its isolate where either runs right to left, so that the number reads in its
// order whatever direction the text around them takes.
struct ShownPartyParts {
    ShownString name;
    ShownString number;
};
ShownPartyParts ShownPartyApart(std::string_view name, std::string_view number,
                                qsizetype maxChars = kWholeText);
// A party in a cell of the width: the name and the number where both fit; else the number keeps
// its room (it is what a call back dials) and the name gives way, down to the ellipsis that tells
// it was cut, or altogether where the number fills the cell; a number too long for the cell ends in
// the ellipsis. Nothing is cut without one.
ShownString ShownPartyLine(std::string_view name, std::string_view number,
                           const QFontMetrics& metrics, int width);
// What calling a number from outside dials: the number ShownNumber shows, without the characters
// that draw nothing, the direction marks and the blanks. Nothing when what is drawn could read
// as other digits than the ones dialled: a character that is drawn yet is no dial character (a
// letter or digit of another script, a sign, a fullwidth digit, bytes that are no UTF-8), a mark
// that encloses or overlays a character, or blanks other than single ASCII blanks between its
// groups (a run of blanks, a tab, a no-break or ideographic space, a line break: room that would
// push the rest of the number out of its place); nothing also for a number with no dial
// character. The console never dials other than what it shows.
std::optional<std::string> DialedNumber(std::string_view received);
// The embedding, override and isolate controls (LRE, RLE, PDF, LRO, RLO, LRI, RLI, FSI, PDI).
bool IsReorderingControl(char16_t unit);
// Those and the marks that set a direction without drawing (LRM, RLM, ALM): none is shown.
bool IsDirectionControl(char16_t unit);
// A character that takes no room where it is drawn: a format control, a zero-width character,
// a combining mark, a filler.
bool DrawsNothing(char32_t character);
