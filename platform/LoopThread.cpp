#include "platform/LoopThread.h"

#include <future>

LoopThread::LoopThread(Clock& clock) {
    std::promise<void> ready;
    std::future<void> made = ready.get_future();
    thread_ = std::thread([this, &clock, &ready] {
        // The loop belongs to this thread but outlives it (the owner frees it after the join),
        // so handles and targets made on other threads stay valid until then.
        loop_ = std::make_unique<HeadlessLoop>(clock);
        HeadlessLoop& loop = *loop_;
        ready.set_value();
        loop.Run();
    });
    made.get();
}

LoopThread::~LoopThread() {
    Stop();
}

void LoopThread::Stop() {
    loop_->Quit();
    if (thread_.joinable()) {
        thread_.join();
    }
}
