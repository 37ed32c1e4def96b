#include "start/StartUpRules.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/StringTable.h"

namespace StartUpRules {

uint16_t SelectLanguage(uint32_t localeId) {
    const uint32_t id = localeId & 0x7FFF;
    const uint32_t primary = id & 0x3FF;
    const uint32_t sub = id >> 10;
    // Spanish 0x080A (sub-language 2) to 0x540A (21); 0x040A, the traditional sort, is not one.
    if (primary == 0x0A && sub >= 2 && sub <= 21) {
        return strings::kSpanish;
    }
    // French 0x040C (1) to 0x180C (6).
    if (primary == 0x0C && sub >= 1 && sub <= 6) {
        return strings::kFrench;
    }
    return strings::kEnglish;
}

uint32_t LocaleIdOf(const std::string& localeName) {
    // language_TERRITORY, without codeset or modifier.
    const std::string name = localeName.substr(0, localeName.find_first_of(".@"));
    static const std::map<std::string, uint32_t> ids = {
        {"es_MX", 0x080A}, {"es_ES", 0x0C0A}, {"es_GT", 0x100A}, {"es_CR", 0x140A},
        {"es_PA", 0x180A}, {"es_DO", 0x1C0A}, {"es_VE", 0x200A}, {"es_CO", 0x240A},
        {"es_PE", 0x280A}, {"es_AR", 0x2C0A}, {"es_EC", 0x300A}, {"es_CL", 0x340A},
        {"es_UY", 0x380A}, {"es_PY", 0x3C0A}, {"es_BO", 0x400A}, {"es_SV", 0x440A},
        {"es_HN", 0x480A}, {"es_NI", 0x4C0A}, {"es_PR", 0x500A}, {"es_US", 0x540A},
        {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
        {"fr_LU", 0x140C}, {"fr_MC", 0x180C},
    };
    const auto it = ids.find(name);
    return it != ids.end() ? it->second : 0x0409;
}

Rect FitToWorkArea(Rect w, const Rect& work, int minHeight) {
    if (w.right <= work.left + 30 || w.left >= work.right - 30) {
        w.left = work.left;
    }
    if (w.bottom <= work.top + 30 || w.top >= work.bottom - 30) {
        w.top = work.top;
    }
    w.top = std::max(w.top, work.top);
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    // The least size never makes the window larger than the area: on a small screen its close
    // button and its bottom would be out of reach.
    const int width = std::clamp(w.right - w.left, std::min(640, workWidth), workWidth);
    const int height = std::clamp(w.bottom - w.top, std::min(minHeight, workHeight), workHeight);
    // Whole inside the area: moved back from its right and bottom edges.
    w.left = std::max(work.left, std::min(w.left, work.right - width));
    w.top = std::max(work.top, std::min(w.top, work.bottom - height));
    w.right = w.left + width;
    w.bottom = w.top + height;
    return w;
}

void FormatModuleVersion(uint32_t high, uint32_t low, std::string& text) {
    char buffer[64];
    if (low != 0) {
        std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", high >> 16, high & 0xFFFF, low >> 16,
                      low & 0xFFFF);
        text = buffer;
    } else if (high != 0) {
        std::snprintf(buffer, sizeof buffer, "%u.%u", high >> 16, high & 0xFFFF);
        text = buffer;
    }
}

}  // namespace StartUpRules
