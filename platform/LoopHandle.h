#pragma once

#include <memory>

#include "platform/Message.h"

class LoopCore;

// A copyable reference to a thread's message loop, kept by code on other threads that posts
// thread messages to it (in place of a thread id). It does not keep the loop running: once the
// loop has closed, posting fails and frees the message.
class LoopHandle {
public:
    LoopHandle() = default;
    explicit LoopHandle(const std::shared_ptr<LoopCore>& core) : core_(core) {}

    // True when the loop still accepts messages.
    bool IsOpen() const;
    bool IsLoopThread() const;

    // Queues a message for the loop's thread message handler; false (and the message freed)
    // when the loop is closing or closed or the handle is empty.
    bool PostThreadMessage(Message message) const;
    bool PostThreadMessage(MessageCode code, uint64_t wParam = 0, int64_t lParam = 0) const;

    friend bool operator==(const LoopHandle& a, const LoopHandle& b) {
        return !a.core_.owner_before(b.core_) && !b.core_.owner_before(a.core_);
    }

private:
    std::weak_ptr<LoopCore> core_;
};
