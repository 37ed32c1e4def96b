// The byte search tests sixteen positions at a time: it must find the first match wherever it
// lies against those blocks and the end of the text, and never read past the text.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/FindByte.h"

namespace {

// The offset FindByte reports (the length when there is no match); the text is copied into an
// exactly sized heap block so that a read past its end shows in the sanitizer build.
size_t Find(const std::string& text, char c) {
    auto copy = std::make_unique<char[]>(text.size());
    text.copy(copy.get(), text.size());
    return static_cast<size_t>(FindByte(copy.get(), copy.get() + text.size(), c) - copy.get());
}

TEST(FindByteTest, FindsTheFirstMatchAtEveryOffset) {
    for (size_t length = 0; length < 70; ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        ASSERT_EQ(Find(std::string(length, 'x'), '<'), length);
        for (size_t at = 0; at < length; ++at) {
            std::string text(length, 'x');
            text[at] = '<';
            if (at + 5 < length) {
                text[at + 5] = '<';
            }
            SCOPED_TRACE("match at " + std::to_string(at));
            ASSERT_EQ(Find(text, '<'), at);
        }
    }
}

TEST(FindByteTest, ComparesWholeBytes) {
    // Bytes with the high bit set, and ones that differ from the wanted byte in one bit only.
    const std::string text = std::string("\xbc\x3d\x1c\x7c\xff\x3c", 6) + std::string(20, '\0');
    EXPECT_EQ(Find(text, '<'), 5u);
    EXPECT_EQ(Find(text, '\xff'), 4u);
    EXPECT_EQ(Find(text, '\0'), 6u);
}

}  // namespace
