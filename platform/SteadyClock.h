#pragma once

#include "platform/Clock.h"

// The monotonic system clock, which never jumps, and the system's calendar time.
class SteadyClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    int64_t WallSeconds() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    TimePoint WakeAt(TimePoint deadline) const override { return deadline; }
    Watch OnJump(std::function<void()>) override { return Watch(); }
};
