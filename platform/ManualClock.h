#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Clock.h"

// A clock that only moves when told to. Loops and timed events that use it sleep until the
// clock is advanced past their deadline. Safe to read and advance from any thread.
class ManualClock final : public Clock {
public:
    ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    TimePoint Now() const override;
    TimePoint WakeAt(TimePoint) const override { return TimePoint::max(); }
    Watch OnJump(std::function<void()> listener) override;

    // Moves the clock on (a negative step is ignored) and wakes every sleeper.
    void Advance(Duration step);

private:
    struct Listeners {
        std::mutex mutex;
        uint64_t nextId = 1;
        std::map<uint64_t, std::function<void()>> byId;
    };

    std::atomic<Duration::rep> ticks_;
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};
