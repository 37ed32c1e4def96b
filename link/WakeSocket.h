#pragma once

#include "platform/Clock.h"
#include "socket/BsdSocket.h"

// The wake-up of a thread that waits in poll(): a loopback UDP socket connected to itself, on
// which one byte from any thread makes the waiting thread's poll return. Without one (the system
// gave none) the waiting thread looks again every kFallbackMs.
//
// Threads: Wake from any thread; Handle, Drain and PollTimeout on the thread that waits. Made and
// closed by the owner while no thread waits on it.
class WakeSocket {
public:
    static constexpr int kFallbackMs = 100;

    WakeSocket();
    WakeSocket(const WakeSocket&) = delete;
    WakeSocket& operator=(const WakeSocket&) = delete;

    // What the waiting thread polls for POLLIN; -1 when there is none.
    int Handle() const { return handle_; }
    void Wake();
    // Reads the wake-ups that have come, so the next poll waits again.
    void Drain();
    // The poll time-out, in milliseconds, for a wait until the deadline on the clock (-1 for none),
    // bounded by kFallbackMs when nothing can wake the poll.
    int PollTimeout(const Clock& clock, Clock::TimePoint deadline) const;
    void Close() { socket_.Close(); }

private:
    BsdSocket socket_{true};
    int handle_ = -1;
};
