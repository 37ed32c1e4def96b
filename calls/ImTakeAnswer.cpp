/*
 * Releases each ticket of a burst to the answer book when the holder object is destroyed, taken or
 * not according to its mark. It does this only if the book still exists. MarkTaken ignores indexes
 * past the burst.
 */
#include "calls/ImTakeAnswer.h"

#include <utility>

ImTakeAnswer::ImTakeAnswer(std::vector<uint64_t> tickets, std::weak_ptr<ImAnswerBook> book)
    : tickets_(std::move(tickets)), taken_(tickets_.size(), false), book_(std::move(book)) {}

ImTakeAnswer::~ImTakeAnswer() {
    const std::shared_ptr<ImAnswerBook> book = book_.lock();
    if (!book) {
        return;
    }
    for (size_t i = 0; i < tickets_.size(); ++i) {
        // Taken() hands out the vector itself, so a mark beyond its current size counts as not
        // taken.
        book->Release(tickets_[i], i < taken_.size() && taken_[i]);
    }
}

void ImTakeAnswer::MarkTaken(size_t index) {
    if (index < taken_.size()) {
        taken_[index] = true;
    }
}
