// Directives that reach every later source of the batch.
#include <gtest/gtest.h>

#include "capture/Library.h"

using namespace fixture_library;

namespace {
using namespace fixture_other;
}  // namespace

// Another source opens this namespace too, so the directive reaches into it.
namespace fixture_shared {
using namespace fixture_library;
}  // namespace fixture_shared

TEST(UsingTest, Uses) {
    EXPECT_EQ(Compute(), 3);
}
