// A later source with names of its own beside the first source's.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace beta_test {
int Twice(int value) {
    return value + value;
}
}  // namespace beta_test

namespace {

struct BetaRow {
    int number;
};

void PrintTo(const BetaRow& row, std::ostream* out) {
    *out << row.number;
}

// The very type the first source names so: an alias may name it again.
using Lines = std::vector<std::string>;

// Local names in a function are its own.
int Count() {
    int AlphaRow = 1;
    return AlphaRow;
}

}  // namespace

TEST(BetaTest, CountsTwice) {
    EXPECT_EQ(beta_test::Twice(Count()), 2);
}
