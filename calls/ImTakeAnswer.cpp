#include "calls/ImTakeAnswer.h"

#include <utility>

ImTakeAnswer::ImTakeAnswer(std::vector<uint64_t> ids, std::weak_ptr<const Send> send)
    : ids_(std::move(ids)), taken_(ids_.size(), false), send_(std::move(send)) {}

ImTakeAnswer::~ImTakeAnswer() {
    const std::shared_ptr<const Send> send = send_.lock();
    if (!send) {
        return;
    }
    for (size_t i = 0; i < ids_.size(); ++i) {
        (*send)(ids_[i], i < taken_.size() && taken_[i]);
    }
}

void ImTakeAnswer::MarkTaken(size_t index) {
    if (index < taken_.size()) {
        taken_[index] = true;
    }
}
