#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/StringId.h"

// The program's texts by string id in English (1033), French (1036) and Spanish (3082), English
// standing in for a text a language lacks. The tables live in resources/strings and are compiled
// in; nothing here needs Qt, so the core's texts come from the same tables as the windows'. A text
// is asked for by its name (StringId, made from resources/strings/names.txt), never by a number,
// so an id that no table holds does not build.
namespace strings {

constexpr uint16_t kEnglish = 1033;
constexpr uint16_t kFrench = 1036;
constexpr uint16_t kSpanish = 3082;

// The text of `id` in `language`, else in English, else empty.
std::string Load(StringId id, uint16_t language);

// The same in the user-interface language.
std::string Load(StringId id);

// The text of `id` in the user-interface language, its blanks filled by the values in turn
// (StringUtils::FillBlanks).
std::string Load(StringId id, std::initializer_list<std::string> values);

// True when `language` itself (not the English fallback) has a text for `id`.
bool Has(StringId id, uint16_t language);

// The user-interface language, English until the application sets it at start-up. Set once on
// the GUI thread before other threads start; read from any thread.
void SetUiLanguage(uint16_t language);
uint16_t UiLanguage();

}  // namespace strings
