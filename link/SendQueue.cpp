/*
 * Holds entries between the threads that push them and the network thread that takes them. Each
 * member runs under mutex_, the lock that also guards cancelling and ending the link's life, so a
 * push never interleaves with a cancel or an end.
 */
#include "link/SendQueue.h"

#include <utility>

bool SendQueue::Push(QueueEntry& entry, bool signIn) {
    MutexGuard lock(mutex_);
    if (life_.IsCancelled() || (!signIn && life_.State() == LinkState::Idle)) {
        return false;
    }
    queue_.push_back(std::move(entry));
    // The moved-from entry is reset, so an accepted push leaves the caller an empty one.
    entry = QueueEntry();
    return true;
}

bool SendQueue::Cancel() {
    MutexGuard lock(mutex_);
    return life_.Cancel();
}

std::vector<std::shared_ptr<TimedEvent>> SendQueue::Ended() {
    MutexGuard lock(mutex_);
    return life_.Ended();
}

std::optional<QueueEntry> SendQueue::TakeFrontIf(
    const std::function<bool(const QueueEntry&)>& mayGo) {
    MutexGuard lock(mutex_);
    if (queue_.empty() || !mayGo(queue_.front())) {
        return std::nullopt;
    }
    QueueEntry entry = std::move(queue_.front());
    queue_.pop_front();
    return entry;
}

std::optional<QueueEntry> SendQueue::TakeFront() {
    return TakeFrontIf([](const QueueEntry&) { return true; });
}

std::deque<QueueEntry> SendQueue::TakeAll() {
    std::deque<QueueEntry> all;
    MutexGuard lock(mutex_);
    all.swap(queue_);
    return all;
}
