#include "views/HistoryTexts.h"

#include <locale.h>

#include <cstdio>
#include <ctime>

namespace {

bool LocalTime(int64_t seconds, std::tm& local) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    return localtime_r(&time, &local) != nullptr;
}

// The C locale once for the process: strftime_l with it never depends on the user's locale.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

std::string PartyText(const HistoryParty& party) {
    if (party.name.empty()) {
        return party.userPart;
    }
    return "\"" + party.name + "\" " + party.userPart;
}

std::string TimeOfDayText(int64_t seconds) {
    std::tm local{};
    if (!LocalTime(seconds, local)) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string DateTimeText(int64_t seconds) {
    std::tm local{};
    if (!LocalTime(seconds, local)) {
        return "Time error";
    }
    char text[30];
    if (strftime_l(text, sizeof text, "%d-%b-%Y %H:%M:%S", &local, CLocale()) == 0) {
        return "Time error";
    }
    return text;
}

std::string FaxSizeText(int64_t bytes) {
    // The decimal point is the C locale's, whatever locale the windows' toolkit set.
    const locale_t previous = uselocale(CLocale());
    char text[64];
    const double size = static_cast<double>(bytes);
    if (bytes > 1048576) {
        std::snprintf(text, sizeof text, "%.1f MB", size / 1048576.0);
    } else if (bytes > 1024) {
        std::snprintf(text, sizeof text, "%.1f KB", size / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%.1f B", size);
    }
    uselocale(previous);
    return text;
}
