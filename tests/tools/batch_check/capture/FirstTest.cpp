// The first source of its executable: every name here is taken again by a later source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int Helper(int value) {
    return value + 1;
}

struct Row {
    int column;
};

constexpr int kWaitMs = 20000;

using Lines = std::vector<std::string>;

}  // namespace

static std::string Label() {
    return "first";
}

namespace fixture_shared {
const std::string kName = "first";
}  // namespace fixture_shared

TEST(FirstTest, Helps) {
    EXPECT_EQ(Helper(1), 2);
}
