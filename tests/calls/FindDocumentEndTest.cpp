// The search for the document end runs sixteen positions at a time: it must find the first end
// wherever it lies against those blocks and the end of the text, and never read past the text.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "link/FindDocumentEnd.h"

namespace {

// The position FindDocumentEnd reports, or -1; the text is copied into an exactly sized heap
// block so that a read past its end shows in the sanitizer build.
long Find(const std::string& text) {
    auto copy = std::make_unique<char[]>(text.size());
    text.copy(copy.get(), text.size());
    const char* found = FindDocumentEnd(copy.get(), copy.get() + text.size());
    return found == nullptr ? -1 : found - copy.get();
}

TEST(FindDocumentEndTest, FindsTheFirstEndAtEveryOffset) {
    for (size_t length = 0; length < 80; ++length) {
        for (size_t at = 0; at + 4 <= length; ++at) {
            std::string text(length, 'x');
            text.replace(at, 4, "\r\n\r\n");
            SCOPED_TRACE("length " + std::to_string(length) + ", end at " + std::to_string(at));
            ASSERT_EQ(Find(text), static_cast<long>(at));
        }
    }
}

TEST(FindDocumentEndTest, NearMissesAreNoEnd) {
    const struct {
        const char* name;
        std::string text;
        long expected;
    } rows[] = {
        {"empty", "", -1},
        {"line ends only", "<a>\r\n<b>\r\n</b>\r\n</a>\r\n", -1},
        {"cut before its last byte", std::string(30, 'y') + "\r\n\r", -1},
        {"LF LF", "abc\n\nabc", -1},
        {"CR CR LF", "abc\r\r\nabc", -1},
        {"extra CR in front", std::string(20, 'z') + "\r\r\n\r\n", 21},
        {"two ends", std::string(17, 'z') + "\r\n\r\n\r\n\r\n", 17},
        {"end split by a line end", "a\r\n\r\r\n\r\n", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Find(row.text), row.expected);
    }
}

}  // namespace
