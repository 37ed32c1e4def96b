#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The number a desktop hands the console to call: a plain number ("201", "+1 555 0100") or an
// address of the forms a browser or a directory hands on ("tel:201", "tel:+1-555-0100;ext=7",
// "sip:201@exchange.example.com", "callto:201", "callto://201"). Only the number is kept:
// digits, '*' and '#', with one '+' in front; the visual separators of a telephone number
// (blanks, '-', '.', '(', ')') and an address's host, parameters and headers are dropped. Text
// that leaves no such number (a name such as "sip:alice@host", a command, any other scheme) is
// no number: nothing of it is taken. What comes from outside is bounded: a longer text is no
// number.
namespace DialableNumber {

// The longest text looked at, and the most symbols a number keeps.
inline constexpr size_t kMaxAddressLength = 256;
inline constexpr size_t kMaxSymbols = 32;

// The number of text, or nothing when text holds none.
std::optional<std::string> Of(std::string_view text);

}  // namespace DialableNumber
