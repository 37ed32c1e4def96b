#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "history/HistoryParty.h"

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

// The local date and time "d-Mon-yyyy hh:mm:ss" (day of month as two digits); "unknown" for 0 (a
// time the exchange sent in a form that could not be read), "Time error" when the time cannot be
// converted.
std::string DateTimeText(int64_t seconds);

// What a list row shows of a time, seen at `now` (both in seconds since 1970): the time of day
// "hh:mm:ss" on the local day of now, on any other day the date before it as DateTimeText writes
// it. In the hour that a change of the clocks repeats, the zone's abbreviation follows, so that
// the two 01:30 of the night the clocks go back read apart ("01:30:00 CEST", "01:30:00 CET"). A
// time of 0 (a start the exchange sent in a form that could not be read) or one that cannot be
// converted reads "unknown".
std::string RowTimeText(int64_t seconds, int64_t now);
// The local day of a time, as a number that differs from one day to the next (-1 when the time
// cannot be converted): the day whose times RowTimeText writes without a date.
int64_t LocalDayOf(int64_t seconds);
// Which kinds of text RowTimeText writes for a list's times, seen at `now`: the time of day (with
// the zone on a day whose clocks go back), a date and time (with room for the zone), "unknown".
// A time column as wide as the widest texts of the kinds shows every row's time whole; finding
// the kinds costs no conversion of each time.
class RowTimeKinds {
public:
    explicit RowTimeKinds(int64_t now);
    void Add(int64_t seconds);
    // The widest texts of the kinds the added times need; none before a time is added.
    std::vector<std::string> WidestTexts() const;

private:
    // Today's first second and the first of tomorrow; equal when today cannot be converted.
    int64_t dayStart_ = 0;
    int64_t dayEnd_ = 0;
    bool todayRepeats_ = false;  // the clocks go back today
    bool unknown_ = false;
    bool today_ = false;
    bool dated_ = false;
};

// A fax's size: "%.1f MB" above 1048576 bytes, "%.1f KB" above 1024, else "%.1f B", with a
// point for the decimals whatever the locale.
std::string FaxSizeText(int64_t bytes);
