#pragma once

#include <memory>
#include <thread>

#include "platform/Clock.h"
#include "platform/HeadlessLoop.h"
#include "platform/LoopHandle.h"

// A thread of its own running a HeadlessLoop, for headless programs and tests that need a
// loop thread besides the caller's. The loop is constructed on the new thread (so that thread
// is its loop thread) before the constructor returns.
class LoopThread {
public:
    explicit LoopThread(Clock& clock = Clock::Steady());
    // Quits the loop and joins the thread.
    ~LoopThread();
    LoopThread(const LoopThread&) = delete;
    LoopThread& operator=(const LoopThread&) = delete;

    // Valid until this object is destroyed, also after Stop.
    HeadlessLoop& Loop() { return *loop_; }

    // Quits the loop and joins its thread; the loop is closed afterwards.
    void Stop();

private:
    std::unique_ptr<HeadlessLoop> loop_;
    std::thread thread_;
};
