/*
 * Checks the start-up rules as pure functions, each driven by a table of rows and a trace, with no
 * window or system call involved. The rules covered are choosing a language from a locale id,
 * turning a POSIX locale name into a locale id, fitting a stored window rectangle into a work
 * area, and writing a module version as dotted text.
 */
#include <gtest/gtest.h>

#include "start/StartUpRules.h"

namespace {

// Only ids the lookup lists give their own language, and every other id falls back to 1033. The
// high bit is dropped first, so 0x8C0A is looked up as 0x0C0A and gives 3082.
TEST(StartUpRules, LanguageFromTheLocaleId) {
    struct Row {
        uint32_t locale;
        uint16_t language;
    };
    const Row rows[] = {
        {0x080A, 3082}, {0x0C0A, 3082}, {0x2C0A, 3082},
        {0x540A, 3082}, {0x040A, 1033},  // Spanish with the traditional sort
        {0x580A, 1033},                  // a Spanish territory the list does not have
        {0x040C, 1036}, {0x0C0C, 1036}, {0x180C, 1036},
        {0x1C0C, 1033},  // beyond the six French ones
        {0x0409, 1033}, {0x0407, 1033}, {0x0000, 1033},
        {0x8C0A, 3082},  // the high bit is masked off
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        EXPECT_EQ(row.language, StartUpRules::SelectLanguage(row.locale));
    }
}

// The name is read as language and territory, and any encoding after '.' or modifier after '@' is
// ignored. A name with no known pair, such as a bare "es", "C" or the empty string, gives 0x0409.
TEST(StartUpRules, LocaleIdFromThePosixLocaleName) {
    struct Row {
        const char* name;
        uint32_t id;
    };
    const Row rows[] = {
        {"es_MX.UTF-8", 0x080A}, {"es_ES", 0x0C0A},       {"es_US.UTF-8@euro", 0x540A},
        {"fr_FR.UTF-8", 0x040C}, {"fr_CA", 0x0C0C},       {"fr_MC", 0x180C},
        {"en_US.UTF-8", 0x0409}, {"C", 0x0409},           {"", 0x0409},
        {"es", 0x0409},          {"de_DE.UTF-8", 0x0409},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.id, StartUpRules::LocaleIdOf(row.name));
    }
}

// Rects here read as left, top, right, bottom. For example, {700,400,1500,1000} is 800 by 600;
// pushing it back inside {0,0,1280,770} sets its right to 1280 and its bottom to 770, which gives
// {480,170,1280,770}.
TEST(StartUpRules, StoredRectangleFitsTheWorkArea) {
    const Rect work{0, 0, 1280, 770};
    const Rect shifted{100, 50, 1380, 820};  // a work area that does not start at 0
    struct Row {
        const char* what;
        Rect window;
        Rect area;
        Rect fitted;
    };
    const Row rows[] = {
        {"inside stays", {50, 100, 850, 700}, work, {50, 100, 850, 700}},
        {"entirely right of the area", {1400, 100, 2200, 700}, work, {0, 100, 1280, 700}},
        {"left edge within 30 of the right", {1251, 100, 1900, 700}, work, {0, 100, 1280, 700}},
        {"entirely left", {-900, 100, -100, 700}, work, {0, 100, 640, 700}},
        {"entirely below", {50, 800, 850, 1400}, work, {50, 0, 850, 770}},
        {"above the area", {50, -40, 850, 600}, work, {50, 0, 850, 600}},
        {"narrower than 640 widens, moved back into the area",
         {900, 100, 1200, 400},
         work,
         {640, 100, 1280, 640}},
        {"larger than the area shrinks", {0, 0, 3000, 2000}, work, {0, 0, 1280, 770}},
        {"the saved size on a small screen",
         {100, 80, 1340, 840},
         {0, 0, 1024, 576},
         {0, 0, 1024, 576}},
        {"past the right and bottom edges moves in",
         {700, 400, 1500, 1000},
         work,
         {480, 170, 1280, 770}},
        {"a screen lower than the least height",
         {0, 0, 800, 600},
         {0, 0, 600, 400},
         {0, 0, 600, 400}},
        {"off a shifted area", {-500, -500, -100, -100}, shifted, {100, 50, 740, 590}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.fitted, StartUpRules::FitToWorkArea(row.window, row.area));
    }
}

TEST(StartUpRules, VersionText) {
    struct Row {
        uint32_t high, low;
        const char* before;
        const char* after;
    };
    const Row rows[] = {
        {0x00010002, 0x00030004, "", "1.2.3.4"},
        {0x00010000, 0x00000001, "", "1.0.0.1"},
        {0x00020005, 0, "", "2.5"},
        {0, 0, "kept", "kept"},
        {0, 0x00010000, "", "0.0.1.0"},
    };
    for (const Row& row : rows) {
        std::string text = row.before;
        StartUpRules::FormatModuleVersion(row.high, row.low, text);
        EXPECT_EQ(row.after, text);
    }
}

}  // namespace
