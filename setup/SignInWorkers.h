#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Event.h"

class CCallControl;

// The sign-in workers of the wizard's download pages, owned by what opens the wizard. Each worker
// owns its share of its page's call control, which lets the owner cancel the sign-in; the
// threads are joined, never left to run into the end of the process. A finished worker is joined
// when the next one starts or when all are ended.
//
// Threads: Start and EndAll on the owner's thread; each worker lets go of its own entry. Nothing
// that waits (the end of a link, a join) happens under the lock, so the owner's thread never
// waits for a worker's link to end unless it ends the workers itself.
class SignInWorkers {
public:
    SignInWorkers() = default;
    // Ends the workers without a bound before the log says so.
    ~SignInWorkers();
    SignInWorkers(const SignInWorkers&) = delete;
    SignInWorkers& operator=(const SignInWorkers&) = delete;

    // Runs work on a new worker that holds control (may be null) until work has returned.
    void Start(std::shared_ptr<CCallControl> control, std::function<void()> work);
    // The program's end: cancels every running sign-in, whose waits then end at once, and joins
    // every worker, so that none runs into the end of what it uses (the GUI loop's clock among
    // them). Logs when they take longer than bound.
    void EndAll(std::chrono::milliseconds bound);

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<CCallControl> control;
        // Set by the worker as its last step, once its share of the call control has gone.
        std::shared_ptr<Event> ended = Event::Create(true);
    };

    // Moves the workers that have ended into finished, for the caller to join outside the lock.
    // mutex_ must be held.
    void TakeFinished(std::vector<std::unique_ptr<Worker>>& finished);

    std::mutex mutex_;
    std::vector<std::unique_ptr<Worker>> workers_;
};
