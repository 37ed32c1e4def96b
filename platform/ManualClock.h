#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/Clock.h"

// A clock that only moves when told to. Loops and timed events that use it sleep until the
// clock is advanced past their deadline; its calendar reading starts at a fixed moment (or one a
// test sets) and moves with it. Safe to read and advance from any thread.
class ManualClock final : public Clock {
public:
    ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    TimePoint Now() const override;
    int64_t WallSeconds() const override;
    TimePoint WakeAt(TimePoint) const override { return TimePoint::max(); }
    Watch OnJump(std::function<void()> listener) override;

    // Moves the clock on (a negative step is ignored) and wakes every sleeper.
    void Advance(Duration step);
    // The calendar reads the given seconds since 1970 from now on, and moves on with Advance.
    void SetWallSeconds(int64_t seconds);

    // Where the calendar starts: 14 November 2023, 22:13:20 UTC.
    static constexpr int64_t kWallStart = 1700000000;

private:
    struct Listeners {
        std::mutex mutex;
        uint64_t nextId = 1;
        std::map<uint64_t, std::function<void()>> byId;
    };

    std::atomic<Duration::rep> ticks_;
    // The calendar's seconds at the moment the ticks were zero.
    std::atomic<int64_t> wallAtZero_;
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};
