#include "link/LinkLife.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

LinkLife::LinkLife() : cancelHandle_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

LinkLife::~LinkLife() {
    if (cancelHandle_ >= 0) {
        close(cancelHandle_);
    }
}

LinkState LinkLife::AskToEnd() {
    LinkState state = state_.load();
    while (state != LinkState::Idle && state != LinkState::Closing &&
           !state_.compare_exchange_weak(state, LinkState::Closing)) {
    }
    return state;
}

std::shared_ptr<TimedEvent> LinkLife::AskToEndAndWatch(Clock& clock) {
    // An event of this caller's own, taken under the lock the link becomes Idle under: a connect
    // that follows the end at once (a reconnect) cannot take the end away from this caller, nor
    // make it wait for the end of the next link.
    auto ended = TimedEvent::Create(clock, true);
    MutexGuard lock(idleMutex_);
    if (AskToEnd() == LinkState::Idle) {
        return nullptr;
    }
    idleWaiters_.push_back(ended);
    return ended;
}

std::vector<std::shared_ptr<TimedEvent>> LinkLife::Ended() {
    std::vector<std::shared_ptr<TimedEvent>> waiting;
    MutexGuard lock(idleMutex_);
    state_.store(LinkState::Idle);
    waiting.swap(idleWaiters_);
    return waiting;
}

bool LinkLife::Cancel() {
    if (cancelled_.exchange(true)) {
        return false;
    }
    if (cancelHandle_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(cancelHandle_, &one, sizeof one);
    }
    return true;
}

void LinkLife::Lose(FailureType type) {
    if (!loss_) {
        loss_ = type;
    }
}

void LinkLife::Heard(Clock::TimePoint now) {
    lastHeard_ = now;
    askedUntil_.reset();
}

bool LinkLife::ShouldAsk(Clock::TimePoint now, Clock::Duration quiet,
                         Clock::Duration answerWithin) {
    if (askedUntil_ || now - lastHeard_ < quiet) {
        return false;
    }
    // The time runs from the question, not from when the socket takes it: an exchange that no
    // longer reads is as silent as one that no longer writes.
    askedUntil_ = now + answerWithin;
    return true;
}

void LinkLife::Start(Clock::TimePoint now) {
    loss_.reset();
    lastHeard_ = now;
    askedUntil_.reset();
}
