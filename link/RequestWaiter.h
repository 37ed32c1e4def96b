#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/TimedEvent.h"

// What the network thread leaves for a caller that waits for its request's answer.
struct RequestResults {
    // True when an answer filled the results; false when the request was answered with a fault,
    // timed out, or the link ended (the texts are then empty).
    bool answered = false;
    std::string first;
    std::string second;
    // A file phase that failed on the local file (a full disk, say), not at the exchange: the
    // errno of the failing write or sync; 0 otherwise.
    int fileError = 0;
    // A download's exchange sent more bytes than it announced (the link was ended for it).
    bool overrun = false;
};

// The meeting point of a caller that waits for an answer and the network thread that delivers
// it. The queue entry and the caller share it, so an answer that comes after the caller gave up
// reaches a live object and is simply dropped: it can never touch a closed event or results the
// caller has already freed. Used from exactly these two threads; all state is under its lock.
class RequestWaiter {
public:
    // The clock measures the wait; it must outlive the waiter.
    static std::shared_ptr<RequestWaiter> Create(Clock& clock);

    explicit RequestWaiter(Clock& clock);
    RequestWaiter(const RequestWaiter&) = delete;
    RequestWaiter& operator=(const RequestWaiter&) = delete;

    // Caller: waits for the release until timeoutMs have passed since the waiter was made (so
    // the wait counts from before the request was queued, however late the caller gets here).
    // False when the time passed first: the caller has then given up, and nothing the network
    // thread does later reaches the results.
    bool Wait(uint32_t timeoutMs);
    RequestResults Results() const;

    // Network thread: unless the caller gave up, runs store (may be empty) on the results under
    // the waiter's lock and releases the caller; returns whether it did. Whatever store changes
    // elsewhere is therefore seen by a caller whose Wait returns true.
    bool Complete(const std::function<void(RequestResults&)>& store);
    bool IsReleased() const;

private:
    mutable std::mutex mutex_;
    RequestResults results_;
    bool released_ = false;
    bool abandoned_ = false;
    std::shared_ptr<TimedEvent> event_;
    Clock& clock_;
    const Clock::TimePoint made_;
};
