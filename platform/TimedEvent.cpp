/*
 * Keeps the flag, mutex and condition variable in a shared State so the clock's jump callback can
 * reach them without keeping the event alive. Set wakes every waiter; Wait rechecks the flag
 * against a deadline measured on the clock and, for an auto-reset event, clears it on the way out.
 */
#include "platform/TimedEvent.h"

std::shared_ptr<TimedEvent> TimedEvent::Create(Clock& clock, bool manualReset, bool initiallySet) {
    return std::make_shared<TimedEvent>(clock, manualReset, initiallySet);
}

TimedEvent::TimedEvent(Clock& clock, bool manualReset, bool initiallySet)
    : clock_(clock), manual_(manualReset) {
    state_->set = initiallySet;
    // The callback holds only a weak pointer, so a jump after the state is gone does nothing;
    // otherwise waking the waiters makes them recheck the clock.
    watch_ = clock_.OnJump([weak = std::weak_ptr<State>(state_)] {
        if (auto state = weak.lock()) {
            std::lock_guard lock(state->mutex);
            state->changed.notify_all();
        }
    });
}

void TimedEvent::Set() {
    std::lock_guard lock(state_->mutex);
    state_->set = true;
    state_->changed.notify_all();
}

void TimedEvent::Reset() {
    std::lock_guard lock(state_->mutex);
    state_->set = false;
}

bool TimedEvent::IsSet() const {
    std::lock_guard lock(state_->mutex);
    return state_->set;
}

bool TimedEvent::Wait(uint32_t timeoutMs) {
    std::unique_lock lock(state_->mutex);
    if (timeoutMs == kInfinite) {
        state_->changed.wait(lock, [this] { return state_->set; });
    } else {
        // With timeoutMs 500 and Now at t the deadline is t+500ms; a timeoutMs of 0 returns false
        // at once unless the event is already set.
        const Clock::TimePoint deadline = clock_.Now() + std::chrono::milliseconds(timeoutMs);
        while (!state_->set) {
            if (clock_.Now() >= deadline) {
                return false;
            }
            // A clock may answer TimePoint::max(), and then only Set or a jump wakes the loop,
            // which compares Now with the deadline again.
            const Clock::TimePoint wakeAt = clock_.WakeAt(deadline);
            if (wakeAt == Clock::TimePoint::max()) {
                state_->changed.wait(lock);
            } else {
                state_->changed.wait_until(lock, wakeAt);
            }
        }
    }
    // The flag is cleared under the same lock that saw it set, so one Set lets only one auto-reset
    // waiter through.
    if (!manual_) {
        state_->set = false;
    }
    return true;
}
