#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/LoopHandle.h"
#include "platform/Message.h"

struct LoopTarget;

// A copyable reference to a message target (in place of a window handle). It never keeps the
// target alive; every operation on a target that has ended fails, and a message that cannot
// be delivered is freed before the call returns. Usable from any thread.
class TargetHandle {
public:
    TargetHandle() = default;

    // True while the target exists.
    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }

    // Queues the message for the target's handler; the handler's thread owns it from then on.
    // False when the target is gone or its loop is closing or closed, or the message carries a
    // borrowed record (which would not outlive the queue); the message is then freed here.
    bool Post(Message message) const;
    bool Post(MessageCode code, Payload header, Payload payload) const;
    bool Post(MessageCode code, uint64_t wParam = 0, int64_t lParam = 0) const;

    // Runs the target's handler on its loop thread and returns its result: inline when called
    // on that thread, else waiting for it. Empty when the target is gone or its loop cannot
    // take the message now (see MessageLoop); that failure is immediate, never a wait. The
    // records stay with the message, which the caller keeps until the call returns: borrowed
    // payloads are the usual way to pass records that stay the sender's.
    std::optional<int64_t> Send(Message message) const;

    // Starts (or restarts, replacing interval and mode) the target's timer `id`; each expiry
    // reaches the handler as WM_TIMER with the id in wParam, on the loop thread.
    bool SetTimer(uint32_t id, std::chrono::milliseconds interval,
                  TimerMode mode = TimerMode::Repeat) const;
    // False when the timer was not running.
    bool KillTimer(uint32_t id) const;

    // The loop the target belongs to (empty when the target is gone).
    LoopHandle Loop() const;

    friend bool operator==(const TargetHandle& a, const TargetHandle& b) {
        return !a.target_.owner_before(b.target_) && !b.target_.owner_before(a.target_);
    }

private:
    friend class MessageTarget;
    explicit TargetHandle(std::weak_ptr<LoopTarget> target) : target_(std::move(target)) {}

    std::weak_ptr<LoopTarget> target_;
};
