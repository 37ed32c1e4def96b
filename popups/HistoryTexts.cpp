#include "popups/HistoryTexts.h"

#include <locale.h>

#include <cstdio>
#include <ctime>

#include "base/StringUtils.h"
#include "platform/StringTable.h"

namespace {

// The months' short names, January first, in the operator's language.
constexpr StringId kMonths[12] = {
    StringId::kJanuary,   StringId::kFebruary, StringId::kMarch,    StringId::kApril,
    StringId::kMay,       StringId::kJune,     StringId::kJuly,     StringId::kAugust,
    StringId::kSeptember, StringId::kOctober,  StringId::kNovember, StringId::kDecember,
};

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

std::string TrimBlanks(const std::string& text) {
    return std::string(StringUtils::Trimmed(text, StringUtils::kWhiteSpace));
}

std::string ShownName(const HistoryParty& party) {
    std::string name = TrimBlanks(party.name);
    // A display name that arrived with its own quotes keeps them in the history's name.
    while (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = TrimBlanks(name.substr(1, name.size() - 2));
    }
    return name;
}

std::string PartyText(const HistoryParty& party) {
    const std::string name = ShownName(party);
    if (name.empty()) {
        return party.userPart;
    }
    if (party.userPart.empty()) {
        return name;
    }
    return name + " " + party.userPart;
}

std::string FitPartyText(const HistoryParty& party, int width, const TextWidth& measure) {
    const std::string whole = PartyText(party);
    if (measure(whole) <= width) {
        return whole;
    }
    const std::string name = ShownName(party);
    return name.empty() ? party.userPart : name;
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
    if (seconds == 0) {
        return strings::Load(StringId::kUnknownTime);
    }
    std::tm local{};
    if (!LocalTime(seconds, local) || local.tm_mon < 0 || local.tm_mon > 11) {
        return strings::Load(StringId::kTimeError);
    }
    // The month is named in the operator's language; the numbers are the C locale's.
    const std::string month = strings::Load(kMonths[local.tm_mon]);
    char day[8];
    char time[32];
    if (strftime_l(day, sizeof day, "%d", &local, CLocale()) == 0 ||
        strftime_l(time, sizeof time, "%Y %H:%M:%S", &local, CLocale()) == 0) {
        return strings::Load(StringId::kTimeError);
    }
    return std::string(day) + "-" + month + "-" + time;
}

namespace {

// Whether the local time of `seconds` also names another moment: the clocks went back over it.
// Clocks change by at most two hours, so the other moment is that near.
bool IsRepeatedLocalTime(int64_t seconds, const std::tm& local) {
    for (const int64_t shift : {-7200, -5400, -3600, -2700, -1800, 1800, 2700, 3600, 5400, 7200}) {
        std::tm other{};
        if (LocalTime(seconds + shift, other) && other.tm_gmtoff != local.tm_gmtoff &&
            other.tm_year == local.tm_year && other.tm_yday == local.tm_yday &&
            other.tm_hour == local.tm_hour && other.tm_min == local.tm_min &&
            other.tm_sec == local.tm_sec) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string RowTimeText(int64_t seconds, int64_t now) {
    std::tm local{};
    if (seconds == 0 || !LocalTime(seconds, local) || local.tm_mon < 0 || local.tm_mon > 11) {
        return strings::Load(StringId::kUnknownTime);
    }
    const bool isToday = LocalDayOf(now) == LocalDayOf(seconds);
    std::string text = isToday ? TimeOfDayText(seconds) : DateTimeText(seconds);
    if (IsRepeatedLocalTime(seconds, local) && local.tm_zone != nullptr) {
        text += std::string(" ") + local.tm_zone;
    }
    return text;
}

int64_t LocalDayOf(int64_t seconds) {
    std::tm local{};
    if (!LocalTime(seconds, local)) {
        return -1;
    }
    return (static_cast<int64_t>(local.tm_year) + 1900) * 400 + local.tm_yday;
}

RowTimeKinds::RowTimeKinds(int64_t now) {
    std::tm day{};
    if (!LocalTime(now, day)) {
        return;
    }
    day.tm_hour = 0;
    day.tm_min = 0;
    day.tm_sec = 0;
    day.tm_isdst = -1;
    std::tm next = day;
    ++next.tm_mday;
    const std::time_t start = std::mktime(&day);
    const std::time_t end = std::mktime(&next);
    if (start == static_cast<std::time_t>(-1) || end == static_cast<std::time_t>(-1)) {
        return;
    }
    dayStart_ = start;
    dayEnd_ = end;
    // A day longer than 24 hours repeats an hour.
    todayRepeats_ = dayEnd_ - dayStart_ > 24 * 3600;
}

void RowTimeKinds::Add(int64_t seconds) {
    if (seconds == 0) {
        unknown_ = true;
    } else if (seconds >= dayStart_ && seconds < dayEnd_) {
        today_ = true;
    } else {
        dated_ = true;
    }
}

std::vector<std::string> RowTimeKinds::WidestTexts() const {
    // Digits are all as wide as "0"; the month names and the zone's abbreviations are what vary.
    tzset();
    std::string zone;
    for (const char* name : {tzname[0], tzname[1]}) {
        if (name != nullptr && std::string(name).size() > zone.size()) {
            zone = name;
        }
    }
    std::vector<std::string> texts;
    if (unknown_) {
        texts.push_back(strings::Load(StringId::kUnknownTime));
    }
    if (today_) {
        texts.push_back(todayRepeats_ ? "00:00:00 " + zone : "00:00:00");
    }
    if (dated_) {
        for (StringId month : kMonths) {
            texts.push_back("00-" + strings::Load(month) + "-0000 00:00:00 " + zone);
        }
    }
    return texts;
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
