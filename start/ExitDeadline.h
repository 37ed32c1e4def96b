#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// The bound of the exit's saves: they wait for the disk, and a disk that does not take them
// (syncs of minutes, a hung network folder) would hold the process until the session kills it,
// or hold an operator's exit for ever, telling nothing. When the saves have not ended within the
// bound, the process ends by itself: what it drops, counted when the bound comes, goes to
// standard error first and then the process ends; the log's thread is given the line too, and the
// end waits for it only a moment (the log lies on the disk the end escapes). The exit code says
// so. A commit cut short this way is rolled back at the next start, so what is
// told as dropped is dropped.
//
// Made and ended on the GUI thread around the exit's saves; its own thread only waits, counts
// and ends the process.
class ExitDeadline {
public:
    using End = std::function<void(int code)>;
    // What is dropped now and the exit code for it; run on the deadline's thread at the bound, so
    // it reads only what another thread may read while the GUI thread waits for the disk.
    using Count = std::function<std::pair<std::string, int>()>;
    static constexpr std::chrono::seconds kBound{10};
    // How long the end lets the log take the line before it ends without it.
    static constexpr std::chrono::milliseconds kLogGrace{500};

    // told: the line for standard error and the log (without "halyx: "); code: the exit code.
    // end: how the process ends (the tests' double), else at once, without running destructors,
    // for the threads still waiting for the disk cannot be joined.
    ExitDeadline(std::string told, int code, std::chrono::milliseconds bound = kBound,
                 End end = {});
    // What the saves drop now that some of them ended (GUI thread).
    void Update(std::string told, int code);
    // Counts what is dropped when the bound comes, in place of the line last given (GUI thread).
    void CountAtBound(Count count);
    // Tells the line on standard error now, where nobody is there to answer a box (GUI thread).
    // A line told once is not told again when the bound is reached, nor the other way round; a
    // line that Update changed since is.
    void TellNow();
    // The saves ended: nothing happens.
    ~ExitDeadline();
    ExitDeadline(const ExitDeadline&) = delete;
    ExitDeadline& operator=(const ExitDeadline&) = delete;

private:
    void Wait(std::chrono::milliseconds bound);
    // Under mutex_.
    void TellLocked();

    std::string told_;
    // The line last told on standard error.
    std::string toldOut_;
    int code_;
    Count count_;
    End end_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    // Last: it starts once everything it reads is made.
    std::thread thread_;
};
