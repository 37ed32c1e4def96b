/*
 * Turns a count of seconds into text: a day count from the string table from 86400 on, otherwise
 * h:mm:ss.
 */
#include "controls/FormatDuration.h"

#include <cstdio>

#include "platform/StringTable.h"

namespace {}  // namespace

std::string FormatDuration(int seconds) {
    if (seconds >= 86400) {
        // 86400 gives 1, and 172799 already gives 2.
        return strings::Load(StringId::kDurationDays, {std::to_string((seconds + 1) / 86400)});
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", (seconds / 3600) % 24, (seconds / 60) % 60,
                  seconds % 60);
    return text;
}
