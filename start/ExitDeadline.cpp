/*
 * Bounds the exit's saves with a thread, started in the constructor, that waits on changed_ for
 * done_ until the bound passes. If the destructor sets done_ first, the thread returns and nothing
 * is told. Otherwise it takes the line and code from count_ when one is set, prints the line
 * unless it was already printed, and hands it to the log with a short grace. It then ends the
 * process through end_ or _exit. The shared fields are read and written under mutex_.
 */
#include "start/ExitDeadline.h"

#include <unistd.h>

#include <cstdio>
#include <tuple>
#include <utility>

#include "base/LogStream.h"
#include "base/WriteLog.h"

ExitDeadline::ExitDeadline(std::string told, int code, std::chrono::milliseconds bound, End end)
    : told_(std::move(told)),
      code_(code),
      end_(std::move(end)),
      thread_([this, bound] { Wait(bound); }) {}

ExitDeadline::~ExitDeadline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ExitDeadline::Update(std::string told, int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    told_ = std::move(told);
    code_ = code;
}

void ExitDeadline::CountAtBound(Count count) {
    std::lock_guard<std::mutex> lock(mutex_);
    count_ = std::move(count);
}

void ExitDeadline::TellNow() {
    std::lock_guard<std::mutex> lock(mutex_);
    TellLocked();
}

void ExitDeadline::TellLocked() {
    // Comparing with toldOut_ keeps TellNow and the bound from printing the same line twice.
    if (told_ == toldOut_) {
        return;
    }
    std::fprintf(stderr, "halyx: %s\n", told_.c_str());
    std::fflush(stderr);
    toldOut_ = told_;
}

void ExitDeadline::Wait(std::chrono::milliseconds bound) {
    std::string told;
    int code = 0;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate makes a spurious wakeup keep waiting; true means the destructor came
        // before the bound.
        if (changed_.wait_for(lock, bound, [this] { return done_; })) {
            return;
        }
        if (count_) {
            std::tie(told_, code_) = count_();
        }
        told = told_;
        code = code_;
        TellLocked();
    }
    // The log may sit on the very disk that holds the saves: its thread is given the line and a
    // moment to write it, and the end does not wait for it beyond that.
    WriteLog(
        "[MAIN] The exit's saves did not end within %lld s: the console ends without them. %s\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(bound).count()),
        told.c_str());
    if (LogStream* log = GetProcessLogStream(); log != nullptr && !log->Drain(kLogGrace)) {
        log->SendQueuedToStandardError();
    }
    if (end_) {
        end_(code);
        return;
    }
    ::_exit(code);
}
