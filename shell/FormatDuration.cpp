/*
 * The result is "H:MM:SS" under one day (3725 gives "1:02:05"), and whole days from 86400 seconds
 * on.
 */
#include "shell/FormatDuration.h"

#include <cstdio>

std::string FormatDuration(int seconds) {
    char text[32];
    if (seconds >= 86400) {
        std::snprintf(text, sizeof text, "%d days", (seconds + 1) / 86400);
    } else {
        std::snprintf(text, sizeof text, "%d:%02d:%02d", (seconds / 3600) % 24, (seconds / 60) % 60,
                      seconds % 60);
    }
    return text;
}
