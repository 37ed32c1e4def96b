#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "platform/StringTableData.h"

namespace {

// A text is asked for by its name only: a bare number, or any integer that might hold a wrong
// one, does not build.
template <typename Id>
concept LoadsText = requires(Id id) {
    strings::Load(id);
};
template <typename Id>
concept LoadsFilledText = requires(Id id) {
    strings::Load(id, {std::string()});
};
template <typename Id>
concept TellsTranslation = requires(Id id) {
    strings::Has(id, strings::kFrench);
};
static_assert(LoadsText<StringId> && LoadsFilledText<StringId> && TellsTranslation<StringId>);
static_assert(!LoadsText<int> && !LoadsText<uint32_t> && !LoadsText<uint16_t>);
static_assert(!LoadsFilledText<uint32_t> && !TellsTranslation<uint32_t>);
static_assert(std::is_same_v<std::underlying_type_t<StringId>, uint32_t>);

TEST(StringTableTest, TextsComeInTheAskedLanguageWithEnglishStandingIn) {
    struct Case {
        StringId id;
        uint16_t language;
        const char* text;
    } cases[] = {
        {StringId::kLineBusy, strings::kEnglish, "Line Busy"},
        {StringId::kLineBusy, strings::kFrench, "Ligne occupée"},
        {StringId::kGenericError, strings::kSpanish, "Error genérico"},
        {StringId::kNewMessageAlert, strings::kEnglish,
         "New message "},  // the trailing blank is part of the text
        {StringId::kNewMessageAlert, strings::kFrench, "Nouveau message "},
        {StringId::kLineBusy, 1031, "Line Busy"},           // a language without a table: English
        {static_cast<StringId>(1), strings::kEnglish, ""},  // no such string anywhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<uint32_t>(c.id) << " in " << c.language);
        EXPECT_EQ(strings::Load(c.id, c.language), c.text);
    }
    EXPECT_TRUE(strings::Has(StringId::kLineBusy, strings::kFrench));
    EXPECT_FALSE(strings::Has(StringId::kLineBusy, 1031));
}

TEST(StringTableTest, TheInterfaceLanguageChoosesTheTable) {
    strings::SetUiLanguage(strings::kSpanish);
    EXPECT_EQ(strings::Load(StringId::kLineBusy), "Línea ocupada");
    strings::SetUiLanguage(strings::kEnglish);
    EXPECT_EQ(strings::Load(StringId::kLineBusy), "Line Busy");
}

// Every text the console shows in English is there in French and Spanish too: a text missing
// in the operator's language would show in English.
TEST(StringTableTest, EveryEnglishTextIsThereInFrenchAndSpanish) {
    const strings::data::Table* english = nullptr;
    for (std::size_t t = 0; t < strings::data::kTableCount; ++t) {
        if (strings::data::kTables[t].language == strings::kEnglish) {
            english = &strings::data::kTables[t];
        }
    }
    ASSERT_NE(english, nullptr);
    for (std::size_t i = 0; i < english->count; ++i) {
        const auto id = static_cast<StringId>(english->entries[i].id);
        for (const uint16_t language : {strings::kFrench, strings::kSpanish}) {
            EXPECT_TRUE(strings::Has(id, language))
                << english->entries[i].id << " \"" << english->entries[i].text
                << "\" has no text in " << language;
        }
    }
}

}  // namespace
