#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/ThreadMutex.h"
#include "link/LinkLife.h"
#include "link/QueueEntry.h"
#include "platform/TimedEvent.h"

// The messages queued for a link that its network thread has not written yet, oldest first. The
// queue's lock is also the one under which the link's life is cancelled and becomes Idle, so an
// entry either reaches a link that will write or fail it, or is refused when pushed: none waits
// in a queue that nothing reads until the next link.
//
// Threads: any thread pushes and cancels; the network thread takes, and ends the link, as does
// the connecting thread before it hands a link over. Every member takes the lock itself; the
// test of TakeFrontIf runs under it.
class SendQueue {
public:
    // life: the client's, which must outlive the queue.
    explicit SendQueue(LinkLife& life) : life_(life) {}
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // Moves the entry to the back unless the client is cancelled or, but for the sign-in (which
    // SConnect queues while the link is still Idle), there is no link; false, with the entry left
    // as it was, when refused.
    bool Push(QueueEntry& entry, bool signIn);
    // The client's cancel, under the lock so that nothing is queued after it; true the first time.
    bool Cancel();
    // The network thread has ended the link: Idle, under the lock. Returns the events of the
    // Disconnect callers, for the thread to set once it has told everything of the end.
    [[nodiscard]] std::vector<std::shared_ptr<TimedEvent>> Ended();

    // The oldest entry, taken out when mayGo says so; none when the queue is empty or it is held.
    std::optional<QueueEntry> TakeFrontIf(const std::function<bool(const QueueEntry&)>& mayGo);
    std::optional<QueueEntry> TakeFront();
    std::deque<QueueEntry> TakeAll();

private:
    LinkLife& life_;
    ThreadMutex mutex_;
    std::deque<QueueEntry> queue_;
};
