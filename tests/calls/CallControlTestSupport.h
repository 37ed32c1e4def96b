#pragma once

#include <stdlib.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/LoopThread.h"
#include "platform/Message.h"
#include "platform/MessageTarget.h"
#include "platform/TargetHandle.h"
#include "support/FrenchLocale.h"

namespace calls_test {

// A window on a loop thread of its own that keeps every message it receives, records and all, so
// a test can look at them after they crossed threads. What it keeps is freed with it.
class RecordingWindow {
public:
    // inspect, when given, sees each message on the window's thread before it is kept; it is
    // the only place to read records a sent message borrows, which end with the send.
    explicit RecordingWindow(std::function<void(Message&)> inspect = nullptr)
        : inspect_(std::move(inspect)),
          target_(std::make_unique<MessageTarget>(thread_.Loop(), [this](Message& message) {
              if (inspect_) {
                  inspect_(message);
              }
              if (message.header.IsBorrowed()) {
                  message.header.Reset();
              }
              if (message.payload.IsBorrowed()) {
                  message.payload.Reset();
              }
              std::lock_guard lock(mutex_);
              messages_.push_back(std::move(message));
              changed_.notify_all();
              return int64_t{1};
          })) {}
    ~RecordingWindow() {
        target_.reset();
        thread_.Stop();
    }

    TargetHandle Handle() const { return target_->Handle(); }
    HeadlessLoop& Loop() { return thread_.Loop(); }

    // Waits until count messages of code came; false when they did not within timeoutMs.
    bool WaitFor(MessageCode code, size_t count = 1, int timeoutMs = 10000) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return CountLocked(code) >= count; });
    }
    size_t Count(MessageCode code) const {
        std::lock_guard lock(mutex_);
        return CountLocked(code);
    }
    size_t Total() const {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }
    // The index-th message of code (the message stays here); null when there is none.
    const Message* Find(MessageCode code, size_t index = 0) const {
        std::lock_guard lock(mutex_);
        for (const Message& message : messages_) {
            if (message.code == code && index-- == 0) {
                return &message;
            }
        }
        return nullptr;
    }
    std::vector<MessageCode> Codes() const {
        std::lock_guard lock(mutex_);
        std::vector<MessageCode> codes;
        for (const Message& message : messages_) {
            codes.push_back(message.code);
        }
        return codes;
    }

private:
    size_t CountLocked(MessageCode code) const {
        size_t count = 0;
        for (const Message& message : messages_) {
            count += message.code == code ? 1 : 0;
        }
        return count;
    }

    std::function<void(Message&)> inspect_;
    LoopThread thread_;
    std::unique_ptr<MessageTarget> target_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // A deque, so what Find returned stays put while further messages come.
    std::deque<Message> messages_;
};

using ::FrenchLocale;

}  // namespace calls_test
