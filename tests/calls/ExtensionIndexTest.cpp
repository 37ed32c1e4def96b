#include "calls/ExtensionIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<HUDExtension> Extensions(const std::vector<std::string>& numbers) {
    std::vector<HUDExtension> list;
    for (const std::string& number : numbers) {
        HUDExtension extension;
        extension.extension = number;
        list.push_back(extension);
    }
    return list;
}

// A number the list holds twice is the first one's: finding it marks both places as carried,
// and a number never found leaves its place uncarried.
TEST(ExtensionIndexTest, DuplicateNumbersShareTheFirstPlace) {
    std::vector<HUDExtension> list = Extensions({"201", "202", "201", "203"});
    uint64_t examined = 0;
    ExtensionIndex index(list, examined);
    EXPECT_EQ(4u, examined);

    EXPECT_EQ(&list[0], index.Find("201"));
    EXPECT_EQ(&list[3], index.Find("203"));
    EXPECT_EQ(nullptr, index.Find("999"));
    EXPECT_EQ(7u, examined);

    const std::vector<bool> carried = {true, false, true, true};
    for (size_t place = 0; place < carried.size(); ++place) {
        EXPECT_EQ(carried[place], index.Listed(place)) << "place " << place;
    }
}

// Appending well past the table's first size enters every number again: the numbers from
// before, a duplicate among them, and the appended ones are all still found at their first
// place.
TEST(ExtensionIndexTest, AppendingPastTheTableKeepsEveryNumber) {
    std::vector<HUDExtension> list = Extensions({"100", "101", "100"});
    uint64_t examined = 0;
    ExtensionIndex index(list, examined);
    for (int i = 0; i < 200; ++i) {
        const std::string number = "5" + std::to_string(i);
        ASSERT_EQ(nullptr, index.Find(number));
        HUDExtension extension;
        extension.extension = number;
        index.Append(extension);
    }
    ASSERT_EQ(203u, list.size());

    EXPECT_EQ(&list[0], index.Find("100"));
    EXPECT_EQ(&list[1], index.Find("101"));
    for (int i = 0; i < 200; ++i) {
        const std::string number = "5" + std::to_string(i);
        EXPECT_EQ(&list[3 + i], index.Find(number)) << number;
    }
    EXPECT_TRUE(index.Listed(2));
}

}  // namespace
