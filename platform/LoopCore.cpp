/*
 * Runs one loop's queue and timers under a single mutex. Post, PostThread and Send append Items to
 * queue_ and call WakeLocked, which signals workArrived_ and calls the wake hook once until the
 * next Dispatch pass. The loop thread sleeps in WaitForWork, then calls Dispatch to deliver a
 * snapshot of the queue and then every due timer. Timers live in two maps kept in step: timers_,
 * keyed by target address and id, and schedule_, ordered by due time, with each Timer holding the
 * iterator to its schedule_ entry. Handlers run with the mutex released, and each target's running
 * count lets EndTarget wait for them to finish.
 */
#include "platform/LoopCore.h"

#include <algorithm>

namespace {

// Timers never repeat faster than this: a zero interval would fire again within the same
// dispatch pass and never let the loop sleep.
constexpr Clock::Duration kMinimumInterval = std::chrono::milliseconds(1);

}  // namespace

// The thread id is what IsLoopThread compares against, so Send and EndTarget act differently when
// called on that thread.
LoopCore::LoopCore(Clock& clock, std::thread::id thread) : clock_(clock), thread_(thread) {}

LoopCore::~LoopCore() = default;

LoopCore::State LoopCore::GetState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// shared_from_this needs the core to be owned by a shared_ptr already (it throws std::bad_weak_ptr
// otherwise); each target then keeps its core alive.
std::shared_ptr<LoopCore::Target> LoopCore::AddTarget(Handler handler) {
    return std::make_shared<Target>(shared_from_this(), std::move(handler));
}

bool LoopCore::IsAlive(const Target& target) const {
    std::lock_guard lock(mutex_);
    return target.handler && state_ != State::Closed;
}

// Moving the handler out marks the target ended, so Post, Send and SetTimer refuse it from here
// on. On the loop thread there is no wait, because the caller may itself be a handler of this
// target and running would never reach zero.
void LoopCore::EndTarget(Target& target) {
    std::vector<Item> dropped;
    std::shared_ptr<Handler> handler;
    {
        std::unique_lock lock(mutex_);
        handler = std::move(target.handler);
        target.handler.reset();
        TakeQueuedLocked([&](const Item& item) { return item.target.get() == &target; }, dropped);
        RemoveTimersLocked(&target);
        if (!IsLoopThread()) {
            // The wait releases the mutex; the Running guard in RunHandler notifies targetIdle_
            // when the count falls to zero.
            targetIdle_.wait(lock, [&] { return target.running == 0; });
        }
    }
    // `dropped` and `handler` are freed here, outside the lock: their destructors may post.
}

template <class Pred>
void LoopCore::TakeQueuedLocked(Pred pred, std::vector<Item>& out) {
    // Matching items are moved to the tail, and the items that stay keep their order, so delivery
    // order is unchanged.
    auto keep = std::stable_partition(queue_.begin(), queue_.end(),
                                      [&](const Item& item) { return !pred(item); });
    for (auto it = keep; it != queue_.end(); ++it) {
        FailLocked(*it);
        out.push_back(std::move(*it));
    }
    queue_.erase(keep, queue_.end());
}

void LoopCore::FailLocked(Item& item) {
    if (item.send && !item.send->done) {
        item.send->done = true;
        // An empty result is what the waiting Send returns, so a dropped send reads as refused.
        item.send->result.reset();
        item.send->finished.notify_all();
    }
}

// TimerKey compares the address first and the id second, so all of a target's timers sit together,
// starting at id 0.
LoopCore::TimerKey LoopCore::KeyOf(const Target* target, uint32_t id) {
    return TimerKey{reinterpret_cast<uintptr_t>(target), id};
}

void LoopCore::RemoveTimersLocked(const Target* target) {
    const TimerKey first = KeyOf(target, 0);
    auto it = timers_.lower_bound(first);
    while (it != timers_.end() && it->first.target == first.target) {
        // Erasing through the stored iterator keeps schedule_ and timers_ in step.
        schedule_.erase(it->second.due);
        it = timers_.erase(it);
    }
}

namespace {

// A borrowed record lives only as long as its sender's call; queued, it would outlive it.
bool Postable(const Message& message) {
    return !message.header.IsBorrowed() && !message.payload.IsBorrowed();
}

}  // namespace

// Refused for a borrowed record, for a loop that is not Open, or for an ended target.
bool LoopCore::Post(const std::shared_ptr<Target>& target, Message message) {
    if (!Postable(message)) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Open && target->handler) {
            queue_.push_back(Item{target, std::move(message), nullptr});
            WakeLocked();
            return true;
        }
    }
    return false;  // `message` and its records are freed on return, outside the lock
}

// The sent message need not be Postable, because the sender blocks until it is handled or refused.
// On the loop thread the handler runs in place, since queueing and waiting there would wait on
// itself.
std::optional<int64_t> LoopCore::Send(const std::shared_ptr<Target>& target, Message message) {
    if (IsLoopThread()) {
        std::shared_ptr<Handler> handler;
        {
            std::lock_guard lock(mutex_);
            if (state_ == State::Closed || !target->handler) {
                return std::nullopt;
            }
            handler = target->handler;
            ++target->running;
        }
        return RunHandler(target, handler, message);
    }

    auto call = std::make_shared<SendCall>();
    call->message = std::move(message);
    std::unique_lock lock(mutex_);
    // A closing loop or one whose thread is blocked in a wait of its own may never come back
    // to its queue: the sender learns that at once rather than sleeping on it.
    if (state_ != State::Open || refuseSends_ > 0 || !target->handler) {
        lock.unlock();
        return std::nullopt;
    }
    // The message lives in the SendCall, and the Item carries an empty one. The wait releases the
    // mutex so the loop thread can deliver, and either Completion in Deliver or FailLocked sets
    // done.
    queue_.push_back(Item{target, Message{}, call});
    WakeLocked();
    call->finished.wait(lock, [&] { return call->done; });
    const std::optional<int64_t> result = call->result;
    lock.unlock();
    return result;
}

bool LoopCore::PostThread(Message message) {
    if (!Postable(message)) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Open) {
            queue_.push_back(Item{nullptr, std::move(message), nullptr});
            WakeLocked();
            return true;
        }
    }
    return false;
}

void LoopCore::SetThreadHandler(Handler handler) {
    auto next = handler ? std::make_shared<Handler>(std::move(handler)) : nullptr;
    std::lock_guard lock(mutex_);
    std::swap(threadHandler_, next);
    // the previous handler goes with `next`, after the lock (declared before it)
}

// Setting an id that is already set replaces it: the old due entry goes, and the timer restarts
// from now. For example, a zero interval becomes 1 ms.
bool LoopCore::SetTimer(const std::shared_ptr<Target>& target, uint32_t id,
                        Clock::Duration interval, TimerMode mode) {
    interval = std::max(interval, kMinimumInterval);
    std::lock_guard lock(mutex_);
    if (state_ != State::Open || !target->handler) {
        return false;
    }
    const TimerKey key = KeyOf(target.get(), id);
    auto due = schedule_.emplace(clock_.Now() + interval, key);
    auto found = timers_.find(key);
    if (found != timers_.end()) {
        schedule_.erase(found->second.due);
        found->second = Timer{target, interval, mode, due};
    } else {
        timers_.emplace(key, Timer{target, interval, mode, due});
    }
    WakeLocked();
    return true;
}

// False when there is no such timer, which includes a Once timer that has already fired, since
// firing erases it.
bool LoopCore::KillTimer(Target& target, uint32_t id) {
    std::lock_guard lock(mutex_);
    auto found = timers_.find(KeyOf(&target, id));
    if (found == timers_.end()) {
        return false;
    }
    schedule_.erase(found->second.due);
    timers_.erase(found);
    return true;
}

// Only an Open loop closes. The loop stops delivering and accepting work, its queued senders are
// released, and `dropped` is freed after the braces, outside the lock.
void LoopCore::BeginClose() {
    std::vector<Item> dropped;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Open) {
            return;
        }
        state_ = State::Closing;
        TakeQueuedLocked([](const Item&) { return true; }, dropped);
        timers_.clear();
        schedule_.clear();
        WakeLocked();
    }
}

// BeginClose does nothing if the loop is already closing. The thread handler and wake hook are
// moved into locals so they are destroyed after the lock is released, and the notify lets a
// WaitForWork caller return.
void LoopCore::MarkClosed() {
    BeginClose();
    std::shared_ptr<Handler> threadHandler;
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        state_ = State::Closed;
        threadHandler = std::move(threadHandler_);
        hook = std::move(wakeHook_);
        wakeHook_ = nullptr;
        workArrived_.notify_all();
    }
}

// A counter, so calls nest: each true must be matched by a false. Sends already queued are failed
// at once, and their senders return nullopt.
void LoopCore::RefuseSends(bool refuse) {
    std::vector<Item> dropped;
    std::lock_guard lock(mutex_);
    if (!refuse) {
        --refuseSends_;
        return;
    }
    ++refuseSends_;
    TakeQueuedLocked([](const Item& item) { return item.send != nullptr; }, dropped);
    // Only sent messages are taken, and they are the senders' to free: nothing of theirs is
    // destroyed under the lock here.
}

// `previous` is declared before the lock, so the old hook is destroyed after unlocking. Clearing
// wakePending_ lets the new hook be called, and calling it now makes sure work queued earlier is
// noticed.
void LoopCore::SetWakeHook(std::function<void()> hook) {
    std::function<void()> previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(wakeHook_, std::move(hook));
    wakePending_ = false;
    if (wakeHook_ && state_ == State::Open) {
        WakeLocked();
    }
}

void LoopCore::Wake() {
    std::lock_guard lock(mutex_);
    WakeLocked();
}

// wakePending_ holds back repeat calls until Dispatch clears it; for example, three posts between
// passes call the hook once.
void LoopCore::WakeLocked() {
    workArrived_.notify_all();
    if (wakeHook_ && !wakePending_) {
        wakePending_ = true;
        wakeHook_();
    }
}

// The caller has already raised target.running under the lock, and Running lowers it.
int64_t LoopCore::RunHandler(const std::shared_ptr<Target>& target,
                             const std::shared_ptr<Handler>& handler, Message& message) {
    // Keeps the count right (so an ending target never waits forever) even if a handler throws.
    struct Running {
        LoopCore& core;
        Target& target;
        ~Running() {
            std::lock_guard lock(core.mutex_);
            if (--target.running == 0) {
                core.targetIdle_.notify_all();
            }
        }
    } running{*this, *target};
    return (*handler)(message);
}

// Handlers are copied under the lock, so a SetThreadHandler or EndTarget during the call cannot
// free the one that is running.
void LoopCore::Deliver(Item& item) {
    if (!item.target) {
        std::shared_ptr<Handler> handler;
        {
            std::lock_guard lock(mutex_);
            handler = threadHandler_;
        }
        if (handler) {
            (*handler)(item.message);
        }
        return;
    }

    std::shared_ptr<Handler> handler;
    {
        std::lock_guard lock(mutex_);
        handler = item.target->handler;
        if (!handler) {
            // A send to a target that ended after it was queued releases its sender with no
            // result.
            FailLocked(item);
            return;
        }
        ++item.target->running;
    }
    if (!item.send) {
        RunHandler(item.target, handler, item.message);
        return;
    }
    // The Completion destructor releases the sender even if the handler throws, and the sender
    // then gets nullopt.
    struct Completion {
        LoopCore& core;
        SendCall& call;
        std::optional<int64_t> result;
        ~Completion() {
            std::lock_guard lock(core.mutex_);
            call.result = result;
            call.done = true;
            call.finished.notify_all();
        }
    } completion{*this, *item.send, std::nullopt};
    completion.result = RunHandler(item.target, handler, item.send->message);
}

// Returns true even when a timer's target is gone or has ended, so the caller goes on to the next
// due timer; count only rises when a handler ran.
bool LoopCore::FireNextDueTimer(Clock::TimePoint now, size_t& count) {
    std::shared_ptr<Target> target;
    std::shared_ptr<Handler> handler;
    uint32_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Open || schedule_.empty() || schedule_.begin()->first > now) {
            return false;
        }
        const TimerKey key = schedule_.begin()->second;
        auto found = timers_.find(key);
        schedule_.erase(schedule_.begin());
        Timer& timer = found->second;
        target = timer.target.lock();
        id = key.id;
        // A Once timer, or a timer whose target has been freed, is dropped.
        if (timer.mode == TimerMode::Once || !target) {
            timers_.erase(found);
        } else {
            // Rescheduled from now, not from the missed deadline: a late loop gets one expiry,
            // not a burst of them.
            timer.due = schedule_.emplace(clock_.Now() + timer.interval, key);
        }
        if (!target || !target->handler) {
            return true;
        }
        handler = target->handler;
        ++target->running;
    }
    Message message(WM_TIMER, id);
    RunHandler(target, handler, message);
    ++count;
    return true;
}

// The state check on each item stops the pass if a handler closes the loop.
Clock::TimePoint LoopCore::Dispatch(size_t* delivered) {
    size_t count = 0;
    size_t batch;
    {
        std::lock_guard lock(mutex_);
        wakePending_ = false;
        batch = queue_.size();
    }
    // Only what was queued when the pass began: a handler that keeps posting to itself cannot
    // starve the timers.
    for (; batch > 0; --batch) {
        Item item;
        {
            std::lock_guard lock(mutex_);
            if (state_ != State::Open || queue_.empty()) {
                break;
            }
            item = std::move(queue_.front());
            queue_.pop_front();
        }
        Deliver(item);
        ++count;
    }
    // One `now` serves every timer. A repeating timer is rescheduled at least 1 ms past the clock,
    // so it is due later than `now`, and the loop below ends.
    const Clock::TimePoint now = clock_.Now();
    while (FireNextDueTimer(now, count)) {
    }
    if (delivered) {
        *delivered = count;
    }
    std::lock_guard lock(mutex_);
    return schedule_.empty() ? Clock::TimePoint::max() : schedule_.begin()->first;
}

void LoopCore::WaitForWork() {
    WaitForWork(Clock::TimePoint::max());
}

// Returns at once when messages are queued or the loop is no longer Open. A timer that is already
// due also counts as work.
bool LoopCore::WaitForWork(Clock::TimePoint bound) {
    std::unique_lock lock(mutex_);
    while (state_ == State::Open && queue_.empty()) {
        Clock::TimePoint wakeAt = Clock::TimePoint::max();
        if (!schedule_.empty()) {
            const Clock::TimePoint next = schedule_.begin()->first;
            if (clock_.Now() >= next) {
                return true;
            }
            wakeAt = clock_.WakeAt(next);
        }
        if (std::chrono::steady_clock::now() >= bound) {
            return false;
        }
        wakeAt = std::min(wakeAt, bound);
        if (wakeAt == Clock::TimePoint::max()) {
            // With no deadline, only a notify from WakeLocked or MarkClosed ends the wait; a
            // spurious wake-up just loops and checks again.
            workArrived_.wait(lock);
        } else {
            workArrived_.wait_until(lock, wakeAt);
        }
    }
    return true;
}
