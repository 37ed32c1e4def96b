/*
 * Drives a MessageLoop without a display: each method pairs the base's DispatchReady with the loop
 * core's wait. Run serves until the state leaves Open, then marks the loop closed.
 */
#include "platform/HeadlessLoop.h"

#include "platform/LoopCore.h"

HeadlessLoop::HeadlessLoop(Clock& clock) : MessageLoop(clock) {}

HeadlessLoop::~HeadlessLoop() = default;

void HeadlessLoop::Run() {
    if (!IsLoopThread()) {
        return;
    }
    // Dispatching before waiting serves at once what was posted before Run began.
    while (GetState() == State::Open) {
        DispatchReady();
        Core().WaitForWork();
    }
    MarkClosed();
}

void HeadlessLoop::Quit() {
    BeginClose();
}

size_t HeadlessLoop::RunPending() {
    size_t delivered = 0;
    DispatchReady(&delivered);
    return delivered;
}

bool HeadlessLoop::WaitForWork(Clock::TimePoint bound) {
    return IsLoopThread() && Core().WaitForWork(bound);
}

size_t HeadlessLoop::RunUntilIdle() {
    size_t total = 0;
    // Stops after the first pass that runs no handler.
    while (const size_t delivered = RunPending()) {
        total += delivered;
    }
    return total;
}
