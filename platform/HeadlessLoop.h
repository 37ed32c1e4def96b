#pragma once

#include <cstddef>

#include "platform/Clock.h"
#include "platform/MessageLoop.h"

// A message loop without a display: a queue and a timer schedule served by the thread that
// constructed it, sleeping on a condition variable in between. Timers run on the given clock,
// so a loop on a ManualClock fires them when the clock is advanced.
class HeadlessLoop final : public MessageLoop {
public:
    explicit HeadlessLoop(Clock& clock = Clock::Steady());
    ~HeadlessLoop() override;

    // Serves messages and timers until Quit (or BeginClose); the loop is closed afterwards.
    // Only on the loop's thread; elsewhere it returns at once.
    void Run();

    // Safe from any thread, also from a handler.
    void Quit();

    // Delivers what is ready now (the messages queued so far, then the due timers) without
    // waiting, and returns the number of handlers run. Only on the loop's thread.
    size_t RunPending();

    // Sleeps until there is something to deliver (a message, a due timer) or the loop closes,
    // at most until bound; false when the bound came first. Only on the loop's thread.
    bool WaitForWork(Clock::TimePoint bound);

    // Repeats RunPending until a pass delivers nothing (what the handlers posted meanwhile is
    // delivered too); returns the number of handlers run. Only on the loop's thread.
    size_t RunUntilIdle();
};
