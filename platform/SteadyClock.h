#pragma once

#include "platform/Clock.h"

// The monotonic system clock; never jumps.
class SteadyClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    TimePoint WakeAt(TimePoint deadline) const override { return deadline; }
    Watch OnJump(std::function<void()>) override { return Watch(); }
};
