#pragma once

#include <string>

// The text of a duration: "%d days" from one day on (a day and a bit already reads "1 days"),
// otherwise "h:mm:ss" with the hours taken modulo a day.
std::string FormatDuration(int seconds);
