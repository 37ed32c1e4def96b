// The cutting of received text into documents: ends split over reads, empty documents, and a
// document over the bound skipped to its end without the reader holding it.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/DocumentReader.h"

namespace {

// Feeds the reads to the reader as the link does, and collects the documents handed out.
std::vector<std::string> ReadAll(DocumentReader& reader, const std::vector<std::string>& reads,
                                 size_t* mostHeld = nullptr) {
    std::vector<std::string> documents;
    for (const std::string& read : reads) {
        auto room = reader.Room(read.size() + 1);
        std::copy(read.begin(), read.end(), room.begin());
        reader.Appended(read.size());
        while (auto document = reader.Next()) {
            documents.emplace_back(*document);
        }
        reader.DropOverBound();
        if (mostHeld != nullptr) {
            // The room behind the text held shows how large the buffer has grown.
            *mostHeld = std::max(*mostHeld, reader.Room(1).size());
        }
    }
    return documents;
}

TEST(DocumentReaderTest, CutsAtTheEmptyLineWhereverTheReadsEnd) {
    struct Row {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> documents;
    };
    const Row rows[] = {
        {"two in one read", {"a\r\n\r\nb\r\n\r\n"}, {"a", "b"}},
        {"end split over two reads", {"a\r\n", "\r\nb\r", "\n\r\n"}, {"a", "b"}},
        {"end split after its first byte", {"a\r", "\n\r\n"}, {"a"}},
        {"an empty document", {"\r\n\r\na\r\n\r\n"}, {"", "a"}},
        {"no end yet", {"a\r\n\r"}, {}},
        {"a NUL inside", {std::string("a\0b\r\n\r\n", 7)}, {std::string("a\0b", 3)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DocumentReader reader(1024);
        EXPECT_EQ(ReadAll(reader, row.reads), row.documents);
    }
}

// The skip ends with the document's end, wherever a read cuts it, and the document behind it is
// read whole; the text held never grows past the bound and one read.
TEST(DocumentReaderTest, ADocumentOverTheBoundIsSkippedToItsEnd) {
    constexpr size_t kBound = 100 * 1024;
    const std::string big(3 * kBound, 'x');
    struct Row {
        const char* name;
        std::vector<std::string> reads;
    };
    const Row rows[] = {
        {"end in the read that follows", {big, "\r\n\r\nnext\r\n\r\n"}},
        {"end split over two reads", {big + "\r\n", "\r\nnext\r\n\r\n"}},
        {"end and next in the last read",
         {big.substr(0, kBound + 1), big + "\r\n\r\nnext\r\n\r\n"}},
        {"many reads of half the bound",
         {big.substr(0, kBound / 2), big.substr(0, kBound / 2), big.substr(0, kBound / 2),
          big.substr(0, kBound / 2), big.substr(0, kBound / 2), big.substr(0, kBound / 2),
          "\r\n\r\nnext\r\n\r\n"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DocumentReader reader(kBound);
        size_t mostHeld = 0;
        EXPECT_EQ(ReadAll(reader, row.reads, &mostHeld), std::vector<std::string>{"next"});
        EXPECT_EQ(reader.GetState(), DocumentReader::State::Reading);
        EXPECT_TRUE(reader.IsEmpty());
        size_t largestRead = 0;
        for (const std::string& read : row.reads) {
            largestRead = std::max(largestRead, read.size());
        }
        // Never more than the bound and one read (and the few bytes that may begin an end).
        EXPECT_LE(mostHeld, kBound + largestRead + DocumentReader::kEndSize);
    }
}

TEST(DocumentReaderTest, ASkipBeginsOncePerDocumentAndResetForgetsIt) {
    DocumentReader reader(16);
    const std::string open(40, 'x');
    auto room = reader.Room(open.size());
    std::copy(open.begin(), open.end(), room.begin());
    reader.Appended(open.size());
    EXPECT_FALSE(reader.Next().has_value());
    EXPECT_TRUE(reader.DropOverBound());
    EXPECT_FALSE(reader.DropOverBound()) << "one skip for one document";
    EXPECT_EQ(reader.GetState(), DocumentReader::State::Skipping);
    reader.Reset();
    EXPECT_EQ(reader.GetState(), DocumentReader::State::Reading);
    EXPECT_EQ(ReadAll(reader, {"a\r\n\r\n"}), std::vector<std::string>{"a"});
}

}  // namespace
