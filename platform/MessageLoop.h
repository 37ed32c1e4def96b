#pragma once

#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/LoopHandle.h"
#include "platform/Message.h"

class LoopCore;

// The message loop of one thread: the queue of posted and sent messages for the targets bound
// to it, their numbered timers, and the thread's own messages. A loop is bound to the thread
// that constructs it; every handler runs there.
//
// Rules that hold for every kind of loop:
// - a posted message is delivered once or freed once: posting to a gone target or to a loop
//   that is closing or closed fails and frees the message's records at once; messages still
//   queued when a target ends or the loop begins to close are freed then; a post that carries
//   a borrowed record is refused, since the record would not outlive the queue;
// - a send from another thread waits for the handler's result, but fails at once (never
//   blocks) while the loop is closing or closed, or while the loop thread has declared a
//   blocking wait (SendRefusal); a sender already waiting is released when that happens;
// - a send from the loop thread runs the handler inline.
// Do not send between two loop threads in both directions at once: a waiting sender does not
// serve the messages sent to its own loop.
//
// Kinds of loop: HeadlessLoop sleeps on a condition variable (programs and tests without a
// display). A loop driven by another event loop (the GUI toolkit's) derives from this class,
// installs a wake hook in its constructor (SetWakeHook) that schedules a call of
// DispatchReady() on its thread and re-arms its own timer for the returned deadline
// (GetClock().WakeAt(deadline)), and clears the hook first thing in its destructor.
class MessageLoop {
public:
    using ThreadHandler = std::function<void(Message&)>;

    enum class State { Open, Closing, Closed };

    // While one exists, cross-thread sends to the loop fail at once and waiting senders are
    // released: the loop thread holds one around a wait that a sender's thread may be part
    // of (joining a thread that might be sending to this loop), so that wait cannot deadlock.
    class SendRefusal {
    public:
        explicit SendRefusal(MessageLoop& loop);
        ~SendRefusal();
        SendRefusal(const SendRefusal&) = delete;
        SendRefusal& operator=(const SendRefusal&) = delete;

    private:
        std::shared_ptr<LoopCore> core_;
    };

    virtual ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    bool IsLoopThread() const;
    State GetState() const;
    Clock& GetClock() const;

    // A handle other threads keep to post thread messages to this loop.
    LoopHandle Handle() const;

    // Receives the messages posted to the thread rather than to a target; runs on the loop
    // thread. Without one, thread messages are freed unread.
    void SetThreadMessageHandler(ThreadHandler handler);

    // Stops accepting messages, frees the queued ones, kills all timers and releases every
    // waiting sender. The loop ends its run once the handler now running has returned.
    void BeginClose();

    // The loop bound to the calling thread, or null.
    static MessageLoop* Current();

protected:
    // Binds the loop to the calling thread. The clock must outlive the loop.
    explicit MessageLoop(Clock& clock);

    // Loop thread only: delivers what is ready (queued messages, then due timers) and returns
    // the clock time of the next timer, TimePoint::max() when there is none. `delivered`, when
    // given, receives the number of handlers run.
    Clock::TimePoint DispatchReady(size_t* delivered = nullptr);

    // See the class comment. The hook is called with the loop's lock held, from any thread: it
    // must only signal (post an event to its own loop), never call back into this loop.
    void SetWakeHook(std::function<void()> hook);

    // Ends the loop for good: nothing more is accepted and the wake hook is cleared.
    void MarkClosed();

    LoopCore& Core() const { return *core_; }

private:
    friend class MessageTarget;

    std::shared_ptr<LoopCore> core_;
    Clock::Watch clockWatch_;
};
