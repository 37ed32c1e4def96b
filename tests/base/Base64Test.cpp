#include <gtest/gtest.h>

#include <string>

#include "base/Base64.h"

namespace {

TEST(Base64, RoundTripsEveryLengthOfAGroup) {
    for (size_t n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        std::string data;
        for (size_t i = 0; i < n; ++i) {
            data += static_cast<char>(0xF0 + i);
        }
        const std::string text = Base64::Encode(data);
        EXPECT_EQ(4 * ((n + 2) / 3), text.size());
        std::string back = "left over";
        ASSERT_TRUE(Base64::Decode(text, back));
        EXPECT_EQ(data, back);
    }
    EXPECT_EQ("TWFu", Base64::Encode(std::string("Man")));
    EXPECT_EQ("TQ==", Base64::Encode(std::string("M")));
}

// Sealed secrets and the profile's key are read strictly: anything but whole groups of the
// alphabet with padding only at the end is refused, and nothing is left in the output.
TEST(Base64, DecodingRefusesWhatIsNotStrictBase64) {
    for (const char* text : {"TWF", "TW=u", "T===", "TQ==TWFu", "*WFu", "TW u", "TWFu\n"}) {
        SCOPED_TRACE(text);
        std::string bytes = "left over";
        EXPECT_FALSE(Base64::Decode(text, bytes));
        EXPECT_TRUE(bytes.empty());
    }
}

}  // namespace
