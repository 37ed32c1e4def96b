#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Message.h"

class LoopCore;

// A message target's side of its loop's core. `handler` is null once the target has ended.
struct LoopTarget {
    using Handler = std::function<int64_t(Message&)>;
    LoopTarget(std::shared_ptr<LoopCore> owner, Handler h)
        : loop(std::move(owner)), handler(std::make_shared<Handler>(std::move(h))) {}
    const std::shared_ptr<LoopCore> loop;
    std::shared_ptr<Handler> handler;  // guarded by the core's lock
    int running = 0;                   // handlers of this target now running; guarded
};

// The shared state behind one message loop: its queue, its targets' timers, its thread and its
// state. It lives as long as anything refers to it (the loop, a target, a handle held by some
// other thread), so a late post from any thread finds a closed core instead of freed memory.
// Every member is guarded by one mutex; handlers and payload destructors always run with the
// mutex released.
//
// The loop's public face is MessageLoop; targets and handles reach the core directly.
class LoopCore : public std::enable_shared_from_this<LoopCore> {
public:
    using Handler = std::function<int64_t(Message&)>;

    enum class State { Open, Closing, Closed };

    using Target = LoopTarget;

    LoopCore(Clock& clock, std::thread::id thread);
    LoopCore(const LoopCore&) = delete;
    LoopCore& operator=(const LoopCore&) = delete;
    ~LoopCore();

    Clock& GetClock() const { return clock_; }
    bool IsLoopThread() const { return std::this_thread::get_id() == thread_; }
    State GetState() const;

    std::shared_ptr<Target> AddTarget(Handler handler);
    // The target has not ended and its loop has not closed.
    bool IsAlive(const Target& target) const;
    // Ends a target: its queued messages are freed, senders waiting on it are released, its
    // timers are killed. Off the loop thread this waits for a handler of the target that is
    // running, so nothing of the target runs after it returns.
    void EndTarget(Target& target);

    bool Post(const std::shared_ptr<Target>& target, Message message);
    std::optional<int64_t> Send(const std::shared_ptr<Target>& target, Message message);
    bool PostThread(Message message);
    void SetThreadHandler(Handler handler);

    bool SetTimer(const std::shared_ptr<Target>& target, uint32_t id, Clock::Duration interval,
                  TimerMode mode);
    bool KillTimer(Target& target, uint32_t id);

    void BeginClose();
    void MarkClosed();
    void RefuseSends(bool refuse);

    // Loop thread only: delivers the messages queued when it starts, in order, then every timer
    // that is due; returns the clock time of the next timer (TimePoint::max() when none).
    Clock::TimePoint Dispatch(size_t* delivered);
    // Loop thread only: sleeps until there is something to dispatch or the loop closes; with a
    // bound, at most until then (false when the bound came first).
    void WaitForWork();
    bool WaitForWork(Clock::TimePoint bound);

    // Called with the core's lock held whenever the loop thread should call Dispatch soon: new
    // message, new timer, clock jump, closing. Must only signal, never call back in.
    void SetWakeHook(std::function<void()> hook);
    void Wake();

private:
    struct SendCall {
        Message message;
        std::optional<int64_t> result;
        bool done = false;
        std::condition_variable finished;
    };

    struct Item {
        std::shared_ptr<Target> target;  // null for a thread message
        Message message;
        std::shared_ptr<SendCall> send;  // set for a sent message, which lives in the call
    };

    // Targets are keyed by address: a target's timers go when it ends, before it can be freed.
    struct TimerKey {
        uintptr_t target;
        uint32_t id;
        auto operator<=>(const TimerKey&) const = default;
    };
    using Schedule = std::multimap<Clock::TimePoint, TimerKey>;
    struct Timer {
        std::weak_ptr<Target> target;
        Clock::Duration interval;
        TimerMode mode;
        Schedule::iterator due;
    };

    void WakeLocked();
    // Moves the queued items that match out of the queue, releasing the senders among them;
    // the caller frees the items after unlocking.
    template <class Pred>
    void TakeQueuedLocked(Pred pred, std::vector<Item>& out);
    static void FailLocked(Item& item);
    void RemoveTimersLocked(const Target* target);
    void Deliver(Item& item);
    // False when no timer is due at `now`; counts the expiries it delivered.
    bool FireNextDueTimer(Clock::TimePoint now, size_t& count);
    static TimerKey KeyOf(const Target* target, uint32_t id);
    int64_t RunHandler(const std::shared_ptr<Target>& target,
                       const std::shared_ptr<Handler>& handler, Message& message);

    Clock& clock_;
    const std::thread::id thread_;
    mutable std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable targetIdle_;
    State state_ = State::Open;
    int refuseSends_ = 0;
    bool wakePending_ = false;
    std::function<void()> wakeHook_;
    std::shared_ptr<Handler> threadHandler_;
    std::deque<Item> queue_;
    std::map<TimerKey, Timer> timers_;
    Schedule schedule_;
};
