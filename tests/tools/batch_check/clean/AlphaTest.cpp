// Names of its own, and what may stand beside another source's names in one batch.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace fs = std::filesystem;

namespace alpha_test {
using namespace fixture_library;

int Twice(int value) {
    return 2 * value;
}
}  // namespace alpha_test

namespace {

struct AlphaRow {
    std::string name;
};

// A printer for this source's own row: an overload of the other source's.
void PrintTo(const AlphaRow& row, std::ostream* out) {
    *out << row.name;
}

using Lines = std::vector<std::string>;

const char* Samples() {
    // Text that only looks like a declaration.
    return R"(namespace { int Shared(int value); } using namespace std;)";
}

class AlphaTest : public ::testing::Test {
protected:
    static int instances_;
};

int AlphaTest::instances_ = 0;

}  // namespace

TEST_F(AlphaTest, CountsOnce) {
    using namespace std::string_literals;
    EXPECT_EQ(alpha_test::Twice(2), 4);
}
