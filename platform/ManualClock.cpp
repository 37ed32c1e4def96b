#include "platform/ManualClock.h"

// Starts well away from the epoch so that "now minus an interval" never goes below it.
namespace {

int64_t WholeSeconds(Clock::Duration::rep ticks) {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::Duration(ticks)).count();
}

}  // namespace

ManualClock::ManualClock()
    : ticks_(std::chrono::duration_cast<Duration>(std::chrono::hours(1)).count()),
      wallAtZero_(kWallStart - WholeSeconds(ticks_.load())) {}

Clock::TimePoint ManualClock::Now() const {
    return TimePoint(Duration(ticks_.load()));
}

int64_t ManualClock::WallSeconds() const {
    return wallAtZero_.load() + WholeSeconds(ticks_.load());
}

void ManualClock::SetWallSeconds(int64_t seconds) {
    wallAtZero_ = seconds - WholeSeconds(ticks_.load());
}

Clock::Watch ManualClock::OnJump(std::function<void()> listener) {
    std::lock_guard lock(listeners_->mutex);
    const uint64_t id = listeners_->nextId++;
    listeners_->byId.emplace(id, std::move(listener));
    return Watch([weak = std::weak_ptr<Listeners>(listeners_), id] {
        if (auto listeners = weak.lock()) {
            std::lock_guard lock(listeners->mutex);
            listeners->byId.erase(id);
        }
    });
}

void ManualClock::Advance(Duration step) {
    if (step > Duration::zero()) {
        ticks_ += step.count();
    }
    // Listeners are called under the registry lock so that a removed listener is never called
    // afterwards; they only take their own lock and signal, so this cannot turn around on us.
    std::lock_guard lock(listeners_->mutex);
    for (auto& [id, listener] : listeners_->byId) {
        listener();
    }
}
