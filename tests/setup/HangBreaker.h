#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/TestExchange.h"

// Lets the exchange end a link only when a call that must not wait for the exchange (a window's
// close, the end of the workers) has not returned within a bound that only a hang reaches, and
// tells afterwards whether it had to.
class HangBreaker {
public:
    HangBreaker(TestExchange& exchange, int link)
        : thread_([this, &exchange, link] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!changed_.wait_for(lock, std::chrono::seconds(30),
                                     [this] { return returned_; })) {
                  brokeIn_ = true;
                  lock.unlock();
                  exchange.CloseLink(link);
              }
          }) {}
    ~HangBreaker() { CloseReturned(); }

    // The close has returned; true when it returned only because the exchange let go first.
    bool CloseReturned() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            returned_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
        return brokeIn_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool returned_ = false;
    bool brokeIn_ = false;
    std::thread thread_;
};
