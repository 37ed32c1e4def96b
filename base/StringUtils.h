#pragma once

#include <string>
#include <string_view>

namespace StringUtils {

// Cuts the first token off text at the delimiter into token and returns true; the last token is
// the rest of the text. Returns false (token emptied) when nothing is left.
bool CutNextToken(std::string& text, std::string& token, char delimiter);

// True when text is a non-empty run of decimal digits; allowSign accepts one leading + or -,
// allowDecimalPoint one '.' between digits.
bool IsNumeric(const std::string& text, bool allowSign = false, bool allowDecimalPoint = false);

// ASCII letters compared without their case (the exchange's ids and addresses are ASCII).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// The text with its ASCII capitals made small.
std::string Lowered(std::string_view text);

// The text without the blanks (spaces and tabs, unless others are named) at either end.
std::string_view Trimmed(std::string_view text, std::string_view blanks = " \t");

}  // namespace StringUtils
