#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

// The time source of loops, timers, timed waits and of every time the console records or shows.
// Production code runs on the steady clock; tests hand in a ManualClock and move time on by hand,
// so 30 s and 60 s timers pass at once and a call's start or a message's time is one they chose.
class Clock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    // Keeps a jump listener registered; destroying it removes the listener, and once the
    // destructor has returned the listener is never called again.
    class Watch {
    public:
        Watch() = default;
        explicit Watch(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
        Watch(Watch&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
        Watch& operator=(Watch&& other) noexcept {
            if (this != &other) {
                Cancel();
                cancel_ = std::exchange(other.cancel_, nullptr);
            }
            return *this;
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch() { Cancel(); }

    private:
        void Cancel() {
            if (cancel_) {
                std::exchange(cancel_, nullptr)();
            }
        }
        std::function<void()> cancel_;
    };

    virtual ~Clock() = default;

    virtual TimePoint Now() const = 0;

    // The calendar's time in seconds since 1970 (UTC): what call records, messages and the
    // clocks on screen show. Only this reading may jump (the system's time being set); waits and
    // timers run on Now().
    virtual int64_t WallSeconds() const = 0;

    // The steady-clock moment by which a sleeper waiting for `deadline` on this clock must wake
    // up by itself; TimePoint::max() when only a jump of this clock can bring the deadline.
    virtual TimePoint WakeAt(TimePoint deadline) const = 0;

    // Calls `listener` after every jump of the clock. Real clocks never jump. The listener runs
    // on the thread that moved the clock and must only take its own lock and signal.
    virtual Watch OnJump(std::function<void()> listener) = 0;

    // The process-wide steady clock.
    static Clock& Steady();
};
