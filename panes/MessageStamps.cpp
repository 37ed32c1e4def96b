/*
 * Stamps a message with the wall-clock second, but never below the latest held time, nor below the
 * anchor advanced by the whole steady seconds since it was set.
 */
#include "panes/MessageStamps.h"

#include <algorithm>
#include <chrono>

int64_t MessageStamps::Next(int64_t latestHeld) {
    const int64_t wall = clock_.WallSeconds();
    const Clock::TimePoint now = clock_.Now();
    int64_t floor = latestHeld;
    if (anchor_) {
        // Whole seconds from one fixed moment: stamps close together lose nothing to rounding.
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(now - anchor_->steady);
        floor = std::max(floor, anchor_->wall + static_cast<int64_t>(elapsed.count()));
    }
    if (wall >= floor) {
        anchor_ = Anchor{wall, now};
        return wall;
    }
    if (!anchor_) {
        // With no anchor yet, the floor becomes one. Held time 100 with the wall clock behind
        // gives 100, and three steady seconds later the floor is 103.
        anchor_ = Anchor{floor, now};
    }
    return floor;
}
