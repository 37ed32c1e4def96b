#include "link/DocumentReader.h"

#include <algorithm>
#include <cstring>

#include "link/FindDocumentEnd.h"

namespace {

// The text's buffer: its first size, and the most it keeps between documents.
constexpr size_t kInitialSize = 64 * 1024;
constexpr size_t kKeptSize = 1024 * 1024;

}  // namespace

DocumentReader::DocumentReader(size_t maxDocumentSize)
    : maxDocumentSize_(maxDocumentSize), buffer_(kInitialSize) {}

void DocumentReader::LetGoOfLargeBuffer() {
    if (begin_ == end_) {
        begin_ = end_ = scan_ = 0;
        if (buffer_.size() > kKeptSize) {
            // A large document has gone: its memory goes with it.
            std::vector<char>(kInitialSize).swap(buffer_);
        }
    }
}

std::span<char> DocumentReader::Room(size_t room) {
    LetGoOfLargeBuffer();
    if (buffer_.size() - end_ < room && begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, Held());
        end_ -= begin_;
        scan_ -= std::min(scan_, begin_);
        begin_ = 0;
    }
    if (buffer_.size() - end_ < room) {
        // Never more than the largest document and one read: a larger one is skipped.
        const size_t most = std::max(maxDocumentSize_, kInitialSize) + room;
        const size_t size = std::max(std::min(buffer_.size() * 2, most), end_ + room);
        buffer_.reserve(size);
        buffer_.resize(size);
    }
    return {buffer_.data() + end_, buffer_.size() - end_};
}

void DocumentReader::Appended(size_t count) {
    end_ += std::min(count, buffer_.size() - end_);
}

std::optional<std::string_view> DocumentReader::Next() {
    while (begin_ != end_) {
        char* base = buffer_.data();
        const char* found = FindDocumentEnd(base + std::max(scan_, begin_), base + end_);
        if (found == nullptr) {
            // The bytes that may begin an end are searched again with the next read.
            scan_ = Held() >= kEndSize ? end_ - (kEndSize - 1) : begin_;
            return std::nullopt;
        }
        const size_t at = static_cast<size_t>(found - base);
        const std::string_view document(base + begin_, at - begin_);
        begin_ = at + kEndSize;
        scan_ = begin_;
        if (state_ == State::Skipping) {
            // The end of the document that was too large: what follows is read as usual.
            state_ = State::Reading;
            continue;
        }
        return document;
    }
    return std::nullopt;
}

bool DocumentReader::DropOverBound() {
    bool began = false;
    if (state_ == State::Reading && Held() > maxDocumentSize_) {
        state_ = State::Skipping;
        began = true;
    }
    if (state_ == State::Skipping) {
        // All but the bytes that may begin the document's end.
        begin_ = end_ - std::min(Held(), kEndSize - 1);
        scan_ = begin_;
    }
    // The link may stay quiet for hours after a list of 50,000 extensions: the room it took is
    // not kept until the next read.
    LetGoOfLargeBuffer();
    return began;
}

void DocumentReader::Reset() {
    begin_ = end_ = scan_ = 0;
    state_ = State::Reading;
}
