#pragma once

#include <stdlib.h>

#include <ctime>

// The tests' local time is UTC, so a time of day reads the same on every machine.
inline void UseUtc() {
    setenv("TZ", "UTC0", 1);
    tzset();
}
