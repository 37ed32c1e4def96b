#pragma once

#include <atomic>
#include <cstddef>

#include "link/LinkLife.h"
#include "link/RawFilePhase.h"
#include "link/WakeSocket.h"
#include "platform/Clock.h"

// The link's socket as a raw phase sees it: plain receives and sends that never block, and waits
// that the client's stop, the cancel and a disconnect end (through the wake-up socket). What
// comes counts as heard from the exchange.
//
// Threads: the network thread's own, for one phase or the flush before it; the flags it watches
// are set by any thread.
class LinkPhaseSocket : public RawPhaseSocket {
public:
    // All borrowed from the link, which outlives the phase; running is false once the client is
    // going.
    LinkPhaseSocket(int handle, WakeSocket& wake, LinkLife& life, Clock& clock,
                    const std::atomic<bool>& running)
        : handle_(handle), wake_(wake), life_(life), clock_(clock), running_(running) {}

    WaitResult WaitFor(short events, Clock::TimePoint deadline) override;
    long Receive(char* into, size_t size) override;
    long Peek(char* into, size_t size) override;
    long Send(const char* data, size_t size) override;

private:
    const int handle_;
    WakeSocket& wake_;
    LinkLife& life_;
    Clock& clock_;
    const std::atomic<bool>& running_;
};
