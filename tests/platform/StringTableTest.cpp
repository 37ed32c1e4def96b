#include "platform/StringTable.h"

#include <gtest/gtest.h>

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

}  // namespace
