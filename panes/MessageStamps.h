#pragma once

#include <cstdint>
#include <optional>

#include "platform/Clock.h"

// The times the messenger stamps messages with: the wall clock's, but never before the latest
// message held, and after the wall clock was set back they run on from there at the steady
// clock's pace until the wall clock catches up. The history lists messages by time, so they stay
// in the order they came however the clock is set. GUI thread.
class MessageStamps {
public:
    explicit MessageStamps(const Clock& clock) : clock_(clock) {}

    // latestHeld: the latest time of the messages the history holds.
    int64_t Next(int64_t latestHeld);

private:
    struct Anchor {
        int64_t wall = 0;
        Clock::TimePoint steady;
    };

    const Clock& clock_;
    // The last stamp the wall clock gave, or where the stamps began to run on without it.
    std::optional<Anchor> anchor_;
};
