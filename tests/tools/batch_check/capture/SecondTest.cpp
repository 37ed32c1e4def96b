// A later source that reuses the first one's names, each in a way one batch cannot hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The same parameters under other names: the same function.
int Helper(int other) {
    return other - 1;
}

// A variable where the first source has a type.
const char* Row = "row";

}  // namespace

// A static variable where the first source has a constant in the unnamed namespace.
static long kWaitMs = 5;

// The same name for another type.
using Lines = std::vector<int>;

namespace {
std::string Label() {
    return "second";
}
}  // namespace

namespace fixture_shared {
constexpr const char* kName = "second";
}  // namespace fixture_shared

TEST(SecondTest, Helps) {
    EXPECT_EQ(Helper(2), 1);
}
