/*
 * Holds the rules that turn a watched phone and the configuration into how a card looks: its call
 * state, state gradient, border colours with a readable header text colour, badges, presence
 * icons, and the talk-time and call-count texts. None of these functions keeps state; each maps
 * its inputs straight to a value. Colour indices are clamped into the table's range in both places
 * that read them.
 */
#include "cards/CardRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/StringUtils.h"
#include "platform/StringTable.h"
#include "profile/HudConfig.h"
#include "watch/ExtensionType.h"
#include "watch/WatchedPhone.h"

CardCallState GetCardCallState(const WatchedPhone& phone) {
    CardCallState result;
    // Call details are read only when both dialog flags are set; otherwise call stays
    // default-constructed, even when calls exist.
    result.monitored = phone.dialogAnswered != 0 && phone.dialogSubscribed != 0;
    const bool hasCalls = !phone.calls.empty();
    if (result.monitored && hasCalls) {
        phone.GetFirstCallInfo(result.call);
    }
    result.state = result.call.state;
    // With calls, the first call's state picks the background; without calls, the line's own state
    // does.
    result.background = hasCalls ? result.state : phone.lineState;
    return result;
}

CardGradient GetCardGradient(bool dialogAnswered, bool dialogSucceeded, int background) {
    constexpr CardGradient kIdle{qRgb(252, 252, 252), qRgb(246, 246, 246), true};
    // An unanswered phone looks idle and an answered one whose dialog failed is grey; only past
    // both checks does the state choose the colours.
    if (!dialogAnswered) {
        return kIdle;
    }
    if (!dialogSucceeded) {
        return {qRgb(230, 230, 230), qRgb(220, 220, 220), true};
    }
    switch (background) {
        case kPhoneRing:
            return {qRgb(255, 255, 111), qRgb(255, 255, 191), false};
        case kPhoneBusy:
            return {qRgb(255, 206, 222), qRgb(255, 223, 234), true};
        case kPhoneOffHook:
            return {qRgb(153, 255, 153), qRgb(221, 255, 221), false};
        default:
            return kIdle;
    }
}

CardColourPair GetCardColour(int index) {
    static constexpr std::array<CardColourPair, kCardColourCount> kColours{{
        {qRgb(149, 188, 149), qRgb(72, 124, 72)},
        {qRgb(165, 137, 122), qRgb(84, 40, 20)},
        {qRgb(242, 94, 90), qRgb(178, 19, 11)},
        {qRgb(181, 179, 183), qRgb(122, 114, 128)},
        {qRgb(198, 112, 19), qRgb(255, 186, 28)},
        {qRgb(232, 213, 135), qRgb(175, 160, 99)},
        {qRgb(56, 81, 150), qRgb(11, 42, 130)},
        {qRgb(239, 203, 89), qRgb(242, 211, 124)},
        {qRgb(99, 127, 127), qRgb(15, 62, 66)},
        {qRgb(114, 123, 158), qRgb(49, 61, 101)},
        {qRgb(116, 131, 178), qRgb(56, 80, 155)},
        {qRgb(229, 173, 152), qRgb(255, 128, 64)},
        {qRgb(211, 148, 148), qRgb(193, 68, 95)},
        {qRgb(143, 126, 165), qRgb(49, 0, 98)},
        {qRgb(206, 147, 147), qRgb(128, 0, 64)},
        {qRgb(173, 89, 153), qRgb(170, 39, 133)},
        {qRgb(182, 156, 191), qRgb(98, 82, 119)},
        {qRgb(127, 191, 148), qRgb(48, 158, 84)},
    }};
    // An index outside the table takes its nearest end: -2 gives the first pair and 99 the last.
    return kColours[static_cast<size_t>(std::clamp(index, 0, kCardColourCount - 1))];
}

double RelativeLuminance(QRgb colour) {
    const auto linear = [](int part) {
        const double value = part / 255.0;
        // Linearises an sRGB channel: a value of 0.5 becomes about 0.214.
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

double ContrastRatio(QRgb a, QRgb b) {
    const double first = RelativeLuminance(a);
    const double second = RelativeLuminance(b);
    // The ratio runs from 1 for equal luminance to 21 for white against black, which is (1 + 0.05)
    // / (0 + 0.05).
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QRgb CardHeaderTextColour(const CardColourPair& colours) {
    constexpr QRgb kWhite = qRgb(255, 255, 255);
    // White wins ties, and it wins whenever it contrasts at least as well with the dark band
    // colour as the normal text colour does.
    return ContrastRatio(kWhite, colours.dark) >= ContrastRatio(kCardTextColour, colours.dark)
               ? kWhite
               : kCardTextColour;
}

int HudConfig::*CardBorderKey(int type, bool own) {
    // The own card uses its own key whatever its type; types not listed have no key, so
    // ApplyCardColour refuses them.
    if (own) {
        return &HudConfig::ownBorder;
    }
    switch (type) {
        case kExtAttendant:
            return &HudConfig::attBorder;
        case kExtUser:
            return &HudConfig::userBorder;
        case kExtCallPark:
            return &HudConfig::parkBorder;
        case kExtPaging:
            return &HudConfig::pagingBorder;
        case kExtConference:
            return &HudConfig::confBorder;
        case kExtAcdGroup:
            return &HudConfig::acdBorder;
        default:
            return nullptr;
    }
}

int CardColourIndex(const HudConfig& config, int type, bool own) {
    int HudConfig::*key = CardBorderKey(type, own);
    // A type without a key falls back to the user cards' colour, which is clamped like any stored
    // index.
    const int index = key != nullptr ? config.*key : config.userBorder;
    return std::clamp(index, 0, kCardColourCount - 1);
}

std::string CardBadge(int type) {
    // In the operator's language, as every text a card draws.
    StringId id{};
    switch (type) {
        case kExtAttendant:
            id = StringId::kAaCode;
            break;
        case kExtCallPark:
            id = StringId::kParkCode;
            break;
        case kExtPaging:
            id = StringId::kPageCode;
            break;
        case kExtConference:
            id = StringId::kConfCode;
            break;
        case kExtAcdGroup:
            id = StringId::kAcdCode;
            break;
        default:
            // User cards and unlisted types get no badge, only an empty string.
            return {};
    }
    return strings::Load(id);
}

namespace {

// The presence icon of a lower-case status text; 0 when the table does not list it.
int ListedPresenceIcon(const std::string& lower) {
    static const std::pair<const char*, int> kIcons[] = {
        {"online", 561}, {"available", 561},      {"offline", 560},  {"not available", 560},
        {"dnd", 573},    {"do not disturb", 573}, {"busy", 647},     {"meeting", 646},
        {"away", 644},   {"out of office", 644},  {"vacation", 648}, {"holyday", 648},
        {"lunch", 645},
    };
    for (const auto& [text, icon] : kIcons) {
        if (lower == text) {
            return icon;
        }
    }
    return 0;
}

}  // namespace

int PresenceIconFor(const std::string& status, bool dnd) {
    // The do-not-disturb flag overrides whatever status text is set.
    if (dnd) {
        return kPresenceIconDnd;
    }
    // The status is matched in lower case, so "Online" finds the same icon as "online"; unlisted
    // text gets the generic icon.
    const int icon = ListedPresenceIcon(StringUtils::Lowered(status));
    return icon != 0 ? icon : kPresenceIconOther;
}

PresenceTextClass ClassifyPresenceText(const std::string& status) {
    const std::string lower = StringUtils::Lowered(status);
    // The do-not-disturb texts give zero in both fields, whereas PresenceIconFor gives them their
    // icon.
    if (lower == "dnd" || lower == "do not disturb") {
        return {0, 0};
    }
    const int icon = ListedPresenceIcon(lower);
    if (icon == 0) {
        return {kPresenceIconOther, 0};
    }
    // The second field is 7 only for "offline" and 0 for every other listed text.
    return {icon, lower == "offline" ? 7 : 0};
}

std::string TalkTimeText(int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    char text[48];
    // Hours wrap at 24: 3725 seconds gives 1:02:05, while 90061 seconds gives 1:01:01.
    std::snprintf(text, sizeof text, "%d:%.2d:%.2d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

std::string CallCountText(int count, int64_t seconds) {
    seconds = std::max<int64_t>(seconds, 0);
    const int64_t days = seconds / 86400;
    // From one full day on, days replace the clock: 90061 seconds shows the singular day text with
    // 1, and 172800 seconds the plural with 2. Below a day, 3 calls over 3725 seconds read
    // 3/1:02:05.
    if (days >= 1) {
        // "%s/%s day" and "%s/%s days" in the operator's language.
        return strings::Load(days >= 2 ? StringId::kDaysCount : StringId::kDayCount,
                             {std::to_string(count), std::to_string(days)});
    }
    return std::to_string(count) + "/" + TalkTimeText(seconds);
}
