#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "store/HistoryParty.h"

// The texts the history, message and voice-mail views write for a party, a time and a size.
// Times are local times; dates are written with the C locale's month names whatever the
// process's locale, like every other date this console writes.

// The text without white space at both ends.
std::string TrimBlanks(const std::string& text);

// A party's name as a person reads it: without blanks at its ends and without the quotes that
// a display name may still carry from the exchange; empty when the party has no name.
std::string ShownName(const HistoryParty& party);

// A party as a person reads it: "name user" when it has a name, else its user part alone. The
// quotes of the stored form ("\"name\" address") are the history's, never shown.
std::string PartyText(const HistoryParty& party);

// The width of a text in the font a list draws with.
using TextWidth = std::function<int(const std::string& text)>;

// What a list cell of the given width shows of a party: the name and the user part when both
// fit, else the whole name alone when that fits (the pop-up shows the number), else the name (or
// a nameless party's user part), which the cell then cuts short.
std::string FitPartyText(const HistoryParty& party, int width, const TextWidth& measure);

// The widest texts of the time, duration and size columns (digits are all as wide as "0").
inline constexpr const char* kWidestClock = "00:00:00";
inline constexpr const char* kWidestDays = "00 days";
inline constexpr const char* kWidestFaxSize = "0000.0 MB";

// The local time of day "hh:mm:ss"; empty when the time cannot be converted.
std::string TimeOfDayText(int64_t seconds);

// The local date and time "d-Mon-yyyy hh:mm:ss" (day of month as two digits); "Time error" when
// the time cannot be converted.
std::string DateTimeText(int64_t seconds);

// A fax's size: "%.1f MB" above 1048576 bytes, "%.1f KB" above 1024, else "%.1f B", with a
// point for the decimals whatever the locale.
std::string FaxSizeText(int64_t bytes);
