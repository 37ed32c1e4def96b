#pragma once

#include <cstdint>
#include <string>

#include "store/Rect.h"

// The decisions of the application's start-up that depend on nothing but their inputs.
namespace StartUpRules {

// The user-interface language of a locale id (the desktop's numbering, masked with 0x7FFF):
// 3082 Spanish for the twenty Spanish territories from 0x080A to 0x540A, 1036 French for the six
// French ones, 1033 English for everything else (Spanish with the traditional sort included).
uint16_t SelectLanguage(uint32_t localeId);

// The locale id of a POSIX locale name ("es_MX.UTF-8", "fr_CA", "C"): the French and Spanish
// territories the language choice knows, 0x0409 for anything else.
uint32_t LocaleIdOf(const std::string& localeName);

// Fits the main window's stored rectangle to a work area: a window lying off the area (within
// 30 pixels of an edge) moves back to its left or top edge, it never starts above it, it is at
// most as large as the area and at least 640 x minHeight (or the whole area, where that is
// smaller), and it lies wholly inside the area.
Rect FitToWorkArea(Rect window, const Rect& work, int minHeight = 540);

// The program's version text from the file version's two double words: "a.b.c.d" when the low
// one is not 0, "a.b" when only the high one is; text unchanged when both are 0.
void FormatModuleVersion(uint32_t high, uint32_t low, std::string& text);

}  // namespace StartUpRules
