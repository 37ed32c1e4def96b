/*
 * Runs a body on a std::thread owned by a Thread object. The body's result is stored and the ended
 * event is set, and WaitForThread waits on that event before it joins.
 */
#include "base/Thread.h"

std::unique_ptr<Thread> Thread::BeginThread(Procedure procedure, void* argument, unsigned) {
    return BeginThread([procedure, argument] { return procedure(argument); });
}

std::unique_ptr<Thread> Thread::BeginThread(std::function<unsigned()> body) {
    std::unique_ptr<Thread> thread(new Thread());
    Thread* self = thread.get();
    self->thread_ = std::thread([self, body = std::move(body)] {
        self->exitCode_ = body();
        self->ended_->Set();
    });
    return thread;
}

int Thread::WaitForThread(Thread* thread, uint32_t timeoutMs) {
    if (thread == nullptr) {
        return 0;
    }
    if (!thread->ended_->Wait(timeoutMs)) {
        return 1;
    }
    // Joining from the thread itself would throw, so in that case the thread is left unjoined.
    if (thread->thread_.joinable() && thread->thread_.get_id() != std::this_thread::get_id()) {
        thread->thread_.join();
    }
    return 0;
}

Thread::~Thread() {
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}
