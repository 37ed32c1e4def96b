#pragma once

#include <QRect>
#include <string_view>
#include <vector>

#include "controls/PopupInfoLine.h"

class QFont;
class TextMeasurer;

// The lines of a received text that a pop-up shows in a column: the text prepared as received
// texts are shown (ShownText), wrapped at the column's width from its top, and laid out only as
// far as bottom, the height of the work area of the screen the pop-up is on (no pop-up is taller,
// so a line below it never shows); when the text goes on past the last line, that line ends in an
// ellipsis. Only what those lines can hold of the text is read. Returns the bottom of the last
// line + 2 (the column's top + 2 without a line), as WrapTextLines does.
int FitTextLines(const TextMeasurer& measurer, std::string_view received, const QRect& column,
                 int bottom, std::vector<PopupTextRun>& runs);

// A party's name or number in a pop-up's column: one line whatever it holds (a line break in a
// name never makes a line that passes for the number), cut with an ellipsis at the column's width,
// the name set apart from what is beside it and the number reading in the order it is dialled.
// Returns what FitTextLines returns.
enum class PartyPart { Name, Number };
int FitPartyLine(const QFont& font, PartyPart part, std::string_view received, const QRect& column,
                 std::vector<PopupTextRun>& runs);
