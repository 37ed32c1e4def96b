#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Cuts the text received on the link into documents at CR LF CR LF.
//
// A document longer than the bound is not kept: the reader drops its text as it comes and takes
// up the document after its end, so a peer that never ends a document makes the console hold no
// more than the bound and one read, and does not end the link either.
//
// Threads: the network thread's own.
class DocumentReader {
public:
    enum class State {
        Reading,   // documents are handed out whole
        Skipping,  // a document over the bound is being dropped up to its end
    };
    static constexpr size_t kEndSize = 4;

    explicit DocumentReader(size_t maxDocumentSize);

    // Room for at least `room` more bytes behind the text held; what is written there counts once
    // Appended is told. The room stays valid until the next call of Room or Reset.
    std::span<char> Room(size_t room);
    void Appended(size_t count);
    // The next whole document, possibly empty; none until more text comes. The end of a document
    // being skipped is taken here and never handed out. A document stays valid until the next
    // call of Room, DropOverBound or Reset.
    std::optional<std::string_view> Next();
    // Once the documents of a read are taken: a document still open beyond the bound begins to be
    // skipped (true then, once for each such document), and the text of one being skipped goes;
    // with no text left, a buffer a large document grew is let go.
    bool DropOverBound();
    // Forgets the text held, for a new link.
    void Reset();

    State GetState() const { return state_; }
    // No text is held: the last byte read ended a document.
    bool IsEmpty() const { return begin_ == end_; }

private:
    size_t Held() const { return end_ - begin_; }
    // With no text held, starts the buffer over, at its first size when a document grew it.
    void LetGoOfLargeBuffer();

    const size_t maxDocumentSize_;
    State state_ = State::Reading;
    // The text not yet handed out is buffer_[begin_, end_); the search for the next end resumes
    // at scan_.
    std::vector<char> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    size_t scan_ = 0;
};
