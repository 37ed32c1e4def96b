#pragma once

#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace StringUtils {

// Cuts the first token off text at the delimiter into token and returns true; the last token is
// the rest of the text. Returns false (token emptied) when nothing is left.
bool CutNextToken(std::string& text, std::string& token, char delimiter);

// True when text is a non-empty run of decimal digits; allowSign accepts one leading + or -,
// allowDecimalPoint one '.' between digits.
bool IsNumeric(const std::string& text, bool allowSign = false, bool allowDecimalPoint = false);

// An ASCII capital made small; any other byte stays as it is.
constexpr char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ASCII letters compared without their case (the exchange's ids, addresses and protocol names
// are ASCII); other bytes must be equal.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Texts nearly always come spelt as expected: only the bytes that differ are lowered.
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

inline bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}
// The text with its ASCII capitals made small.
std::string Lowered(std::string_view text);

// The text with each of its blanks ("%s" or "%d") filled in turn by the next of the values; a
// blank without a value stays, "%%" is one "%", and what a value brings is never read as a blank.
// The texts come from the string tables: nothing in them is read as a printf format.
std::string FillBlanks(std::string_view text, std::span<const std::string> values);
std::string FillBlanks(std::string_view text, std::initializer_list<std::string> values);

// White space as the C locale knows it: blanks, tabs, line ends, vertical tabs and form feeds.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// The text without the blanks (spaces and tabs, unless others are named) at either end: a view
// into the text, so the text must outlive it.
std::string_view Trimmed(std::string_view text, std::string_view blanks = " \t");
// A string that ends with the statement would leave the view dangling: trim a text that lives on
// (or copy the result at once from a view of it).
template <typename Text>
requires std::same_as<Text, std::string> std::string_view Trimmed(Text&& text,
                                                                  std::string_view blanks = " \t")
= delete;

}  // namespace StringUtils
