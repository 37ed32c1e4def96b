#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>

// How much of the history is still unsaved, for a thread that must not wait for the thread that
// owns the history (the exit's bound, while that thread waits for the disk): the calls and
// messages the owner last counted in its lists, less the rows the writer has committed since,
// which stay in the lists until the owner applies their outcome. The lock is held only to copy
// three numbers, never across a write.
class UnsavedTally {
public:
    // The owner's thread: the unsaved entries its lists hold now; applied, appliedMessages:
    // committed rows the lists have just let go, which the writer counted when it committed them.
    void Publish(size_t calls, size_t messages, size_t applied = 0, size_t appliedMessages = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_ = calls;
        messages_ = messages;
        committed_ -= std::min(applied, committed_);
        committedMessages_ -= std::min(appliedMessages, committedMessages_);
    }
    // The writer's thread: rows just committed, still listed as unsaved.
    void Committed(size_t calls, size_t messages = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        committed_ += calls;
        committedMessages_ += messages;
    }
    // Any thread: the calls and the messages not on the disk yet.
    std::pair<size_t, size_t> Left() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return {calls_ - std::min(committed_, calls_),
                messages_ - std::min(committedMessages_, messages_)};
    }

private:
    mutable std::mutex mutex_;
    size_t calls_ = 0;
    size_t messages_ = 0;
    size_t committed_ = 0;
    size_t committedMessages_ = 0;
};
