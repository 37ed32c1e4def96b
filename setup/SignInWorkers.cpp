#include "setup/SignInWorkers.h"

#include <algorithm>

#include "base/WriteLog.h"
#include "callcontrol/CCallControl.h"

SignInWorkers::~SignInWorkers() {
    EndAll(std::chrono::milliseconds(0));
}

void SignInWorkers::Start(std::shared_ptr<CCallControl> control, std::function<void()> work) {
    auto worker = std::make_unique<Worker>();
    worker->control = std::move(control);
    Worker* self = worker.get();
    std::vector<std::unique_ptr<Worker>> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        TakeFinished(finished);
        worker->thread = std::thread([this, self, work = std::move(work)]() mutable {
            work();
            // The worker's share of the call control goes here, on the worker, so a link it
            // still had ends before the worker counts as ended. Taken out under the lock but
            // let go outside it: ending a link waits for its network thread, and the owner's
            // thread must not wait with it.
            work = nullptr;
            std::shared_ptr<CCallControl> control;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                control.swap(self->control);
            }
            control.reset();
            self->ended->Set();
        });
        workers_.push_back(std::move(worker));
    }
    for (auto& done : finished) {
        done->thread.join();
    }
}

void SignInWorkers::EndAll(std::chrono::milliseconds bound) {
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& worker : workers_) {
            if (worker->control != nullptr && worker->control->GetClient() != nullptr) {
                worker->control->GetClient()->Cancel();
            }
        }
        workers.swap(workers_);
    }
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (const auto& worker : workers) {
        const auto left = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       deadline - std::chrono::steady_clock::now()),
                                   std::chrono::milliseconds(0));
        if (!worker->ended->Wait(static_cast<uint32_t>(left.count()))) {
            WriteLog("[CM] A sign-in of the wizard is still ending; waiting for it\n");
            break;
        }
    }
    // A cancelled sign-in's every wait wakes; only a host name still being looked up keeps
    // it longer, as long as the resolver's own time-out.
    for (auto& worker : workers) {
        worker->thread.join();
    }
}

void SignInWorkers::TakeFinished(std::vector<std::unique_ptr<Worker>>& finished) {
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->ended->IsSet()) {
            finished.push_back(std::move(*it));
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}
