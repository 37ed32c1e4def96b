#pragma once

#include <cstdint>
#include <string>

#include "store/HistoryParty.h"

// The texts the history, message and voice-mail views write for a party, a time and a size.
// Times are local times; dates are written with the C locale's month names whatever the
// process's locale, like every other date this console writes.

// "\"name\" user" when the party has a name, else its user part alone.
std::string PartyText(const HistoryParty& party);

// The local time of day "hh:mm:ss"; empty when the time cannot be converted.
std::string TimeOfDayText(int64_t seconds);

// The local date and time "d-Mon-yyyy hh:mm:ss" (day of month as two digits); "Time error" when
// the time cannot be converted.
std::string DateTimeText(int64_t seconds);

// A fax's size: "%.1f MB" above 1048576 bytes, "%.1f KB" above 1024, else "%.1f B", with a
// point for the decimals whatever the locale.
std::string FaxSizeText(int64_t bytes);
