/*
 * Lets a caller block on its request's answer while the network thread fills the results and
 * releases it. The flags released_ and abandoned_ are set only under the lock, so at most one of
 * them is set: either Complete succeeds or Wait gives up.
 */
#include "link/RequestWaiter.h"

#include <algorithm>
#include <chrono>

std::shared_ptr<RequestWaiter> RequestWaiter::Create(Clock& clock) {
    return std::make_shared<RequestWaiter>(clock);
}

RequestWaiter::RequestWaiter(Clock& clock)
    : event_(TimedEvent::Create(clock, true)), clock_(clock), made_(clock.Now()) {}

bool RequestWaiter::Wait(uint32_t timeoutMs) {
    const auto passed =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - made_).count();
    // The time left counts from made_. With timeoutMs 5000 and 1200 ms passed, the event waits
    // 3800 ms. With 6000 ms passed it waits 0, so only a release already set counts. kInfinite
    // passes through unchanged.
    const uint32_t left = timeoutMs == TimedEvent::kInfinite ? timeoutMs
                          : passed >= timeoutMs
                              ? 0
                              : timeoutMs - static_cast<uint32_t>(std::max<int64_t>(passed, 0));
    if (event_->Wait(left)) {
        return true;
    }
    std::lock_guard lock(mutex_);
    // The release may have come between the end of the wait and this lock.
    if (released_) {
        return true;
    }
    abandoned_ = true;
    return false;
}

RequestResults RequestWaiter::Results() const {
    std::lock_guard lock(mutex_);
    return results_;
}

bool RequestWaiter::Complete(const std::function<void(RequestResults&)>& store) {
    {
        std::lock_guard lock(mutex_);
        if (abandoned_ || released_) {
            return false;
        }
        if (store) {
            store(results_);
        }
        released_ = true;
    }
    event_->Set();
    return true;
}

bool RequestWaiter::IsReleased() const {
    std::lock_guard lock(mutex_);
    return released_;
}
