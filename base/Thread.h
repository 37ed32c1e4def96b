#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "base/Event.h"

// A joinable thread with a bounded wait. Threads cannot be killed here, so every thread's own
// waits must be bounded or wakeable; the destructor joins a thread that is still running.
class Thread {
public:
    using Procedure = unsigned (*)(void*);

    // Starts procedure(argument); flags are accepted for the callers' sake and must be 0.
    static std::unique_ptr<Thread> BeginThread(Procedure procedure, void* argument,
                                               unsigned flags = 0);
    static std::unique_ptr<Thread> BeginThread(std::function<unsigned()> body);

    // 0 when the thread has ended within the time-out (it is then joined), 1 otherwise.
    static int WaitForThread(Thread* thread, uint32_t timeoutMs);

    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    bool HasEnded() const { return ended_->IsSet(); }
    unsigned ExitCode() const { return exitCode_; }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    Thread() = default;

    std::shared_ptr<Event> ended_ = Event::Create(true);
    unsigned exitCode_ = 0;
    std::thread thread_;
};
