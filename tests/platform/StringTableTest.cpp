#include "platform/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "platform/StringTableData.h"

namespace {

TEST(StringTableTest, TextsComeInTheAskedLanguageWithEnglishStandingIn) {
    struct Case {
        uint32_t id;
        uint16_t language;
        const char* text;
    } cases[] = {
        {456, strings::kEnglish, "Line Busy"},
        {456, strings::kFrench, "Ligne occupée"},
        {460, strings::kSpanish, "Error genérico"},
        {534, strings::kEnglish, "New message "},  // the trailing blank is part of the text
        {534, strings::kFrench, "Nouveau message "},
        {57344, strings::kFrench, "Halyx Console"},  // no French text: the English one
        {456, 1031, "Line Busy"},                    // a language without a table
        {1, strings::kEnglish, ""},                  // no such string anywhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " in " << c.language);
        EXPECT_EQ(strings::Load(c.id, c.language), c.text);
    }
    EXPECT_TRUE(strings::Has(456, strings::kFrench));
    EXPECT_FALSE(strings::Has(57344, strings::kFrench));
}

TEST(StringTableTest, TheInterfaceLanguageChoosesTheTable) {
    strings::SetUiLanguage(strings::kSpanish);
    EXPECT_EQ(strings::Load(456), "Línea ocupada");
    strings::SetUiLanguage(strings::kEnglish);
    EXPECT_EQ(strings::Load(456), "Line Busy");
}

// Every text the console shows in English is there in French and Spanish too: a text missing
// in the operator's language would show in English. Only the product's name is the same in all.
TEST(StringTableTest, EveryEnglishTextIsThereInFrenchAndSpanish) {
    constexpr uint32_t kSameInEveryLanguage[] = {57344};
    const strings::data::Table* english = nullptr;
    for (std::size_t t = 0; t < strings::data::kTableCount; ++t) {
        if (strings::data::kTables[t].language == strings::kEnglish) {
            english = &strings::data::kTables[t];
        }
    }
    ASSERT_NE(english, nullptr);
    for (std::size_t i = 0; i < english->count; ++i) {
        const uint32_t id = english->entries[i].id;
        if (std::find(std::begin(kSameInEveryLanguage), std::end(kSameInEveryLanguage), id) !=
            std::end(kSameInEveryLanguage)) {
            continue;
        }
        for (const uint16_t language : {strings::kFrench, strings::kSpanish}) {
            EXPECT_TRUE(strings::Has(id, language))
                << id << " \"" << english->entries[i].text << "\" has no text in " << language;
        }
    }
}

}  // namespace
