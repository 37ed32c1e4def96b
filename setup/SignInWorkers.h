#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CCallControl;

// The sign-in workers of the wizard's download pages. Each worker owns its share of its page's
// call control, which lets the owner cancel the sign-in; the threads are joined, never left to
// run into the end of the process. A finished worker is joined when the next one starts or when
// all are ended.
//
// Threads: Start, Running, WaitForNone and EndAll on the owner's thread; each worker lets go of
// its own entry.
class SignInWorkers {
public:
    SignInWorkers() = default;
    ~SignInWorkers();
    SignInWorkers(const SignInWorkers&) = delete;
    SignInWorkers& operator=(const SignInWorkers&) = delete;

    // Runs work on a new worker that holds control until work has returned.
    void Start(std::shared_ptr<CCallControl> control, std::function<void()> work);
    int Running();
    bool WaitForNone(std::chrono::milliseconds timeout);
    // Cancels every running sign-in, whose waits then end at once, and joins every worker. Logs
    // when they take longer than bound.
    void EndAll(std::chrono::milliseconds bound);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<CCallControl> control;
        bool done = false;
    };

    // Moves the workers that have ended into finished, for the caller to join outside the lock.
    // mutex_ must be held.
    void TakeFinished(std::vector<std::unique_ptr<Worker>>& finished);

    std::mutex mutex_;
    std::condition_variable ended_;
    int running_ = 0;
    std::vector<std::unique_ptr<Worker>> workers_;
};
