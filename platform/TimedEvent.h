#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/Clock.h"

// A manual- or auto-reset event whose time-outs are measured on a Clock, so that waits of
// seconds (a sign-in's, a request's) pass at once in tests that advance a ManualClock.
// Shared like Event: a late Set from a thread that still holds a reference is harmless.
class TimedEvent {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    static std::shared_ptr<TimedEvent> Create(Clock& clock, bool manualReset,
                                              bool initiallySet = false);

    // The clock must outlive the event.
    TimedEvent(Clock& clock, bool manualReset, bool initiallySet);
    TimedEvent(const TimedEvent&) = delete;
    TimedEvent& operator=(const TimedEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is set or `timeoutMs` (kInfinite for none) has passed on the clock;
    // true when it was set. An auto-reset event is reset by the wait that sees it.
    bool Wait(uint32_t timeoutMs = kInfinite);

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool set = false;
    };

    Clock& clock_;
    const bool manual_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    Clock::Watch watch_;
};
