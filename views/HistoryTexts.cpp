#include "views/HistoryTexts.h"

#include <locale.h>

#include <cstdio>
#include <ctime>

#include "base/StringUtils.h"
#include "platform/StringTable.h"

namespace {

constexpr uint32_t kTimeErrorText = 4453;
constexpr uint32_t kJanuaryText = 4460;  // the months follow it, "Jan" to "Dec"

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
    std::tm local{};
    if (!LocalTime(seconds, local) || local.tm_mon < 0 || local.tm_mon > 11) {
        return strings::Load(kTimeErrorText);
    }
    // The month is named in the operator's language; the numbers are the C locale's.
    const std::string month = strings::Load(kJanuaryText + static_cast<uint32_t>(local.tm_mon));
    char day[8];
    char time[32];
    if (strftime_l(day, sizeof day, "%d", &local, CLocale()) == 0 ||
        strftime_l(time, sizeof time, "%Y %H:%M:%S", &local, CLocale()) == 0) {
        return strings::Load(kTimeErrorText);
    }
    return std::string(day) + "-" + month + "-" + time;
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
