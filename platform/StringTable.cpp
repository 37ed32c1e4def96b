/*
 * Looks up compiled texts by id and language, falling back to English, and keeps the
 * user-interface language in an atomic so any thread can read it. Find picks the table for the
 * language, then binary-searches its entries; every Load goes through Find, and the blank-filling
 * overload builds on the plain one.
 */
#include "platform/StringTable.h"

#include <algorithm>
#include <atomic>

#include "base/StringUtils.h"
#include "platform/StringTableData.h"

namespace strings {
namespace {

std::atomic<uint16_t> g_uiLanguage{kEnglish};

const char* Find(uint32_t id, uint16_t language) {
    for (std::size_t t = 0; t < data::kTableCount; ++t) {
        const data::Table& table = data::kTables[t];
        if (table.language != language) {
            continue;
        }
        const data::Entry* end = table.entries + table.count;
        // The binary search relies on each table being sorted by id, and only the first table with
        // a matching language is searched.
        const data::Entry* it = std::lower_bound(
            table.entries, end, id, [](const data::Entry& e, uint32_t key) { return e.id < key; });
        return it != end && it->id == id ? it->text : nullptr;
    }
    return nullptr;
}

}  // namespace

std::string Load(StringId id, uint16_t language) {
    if (const char* text = Find(static_cast<uint32_t>(id), language)) {
        return text;
    }
    // A language without this text, or with no table at all, falls back to English; an id in
    // neither gives an empty string.
    if (const char* text = Find(static_cast<uint32_t>(id), kEnglish)) {
        return text;
    }
    return {};
}

std::string Load(StringId id) {
    return Load(id, UiLanguage());
}

std::string Load(StringId id, std::initializer_list<std::string> values) {
    return StringUtils::FillBlanks(Load(id), values);
}

bool Has(StringId id, uint16_t language) {
    return Find(static_cast<uint32_t>(id), language) != nullptr;
}

void SetUiLanguage(uint16_t language) {
    // Relaxed order leans on the header's rule that the language is set before other threads start
    // reading it.
    g_uiLanguage.store(language, std::memory_order_relaxed);
}

uint16_t UiLanguage() {
    return g_uiLanguage.load(std::memory_order_relaxed);
}

}  // namespace strings
