#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Message.h"
#include "platform/TargetHandle.h"

class MessageLoop;
struct LoopTarget;

// A receiver of messages (in place of a window, visible or message-only), bound to one loop:
// its handler runs on that loop's thread for every message posted or sent to it and for every
// expiry of its timers. The owner keeps the target; others keep its TargetHandle.
//
// The handler owns each posted message while it runs: it may take the records out
// (Payload::Take), and whatever it leaves is freed when it returns, so a code without a use
// still frees its records. Its result is what a sender receives.
class MessageTarget {
public:
    using Handler = std::function<int64_t(Message&)>;

    // May be created on any thread; the loop must be alive.
    MessageTarget(MessageLoop& loop, Handler handler);
    ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    TargetHandle Handle() const;

    bool SetTimer(uint32_t id, std::chrono::milliseconds interval,
                  TimerMode mode = TimerMode::Repeat);
    bool KillTimer(uint32_t id);

    // Ends the target now (the destructor does it too): queued messages to it are freed,
    // waiting senders are released, its timers are killed, and every later post or send fails.
    // Called off the loop thread, it waits for a handler of this target that is running; it
    // may also be called from inside the target's own handler.
    void Destroy();

private:
    std::shared_ptr<LoopTarget> target_;
};
