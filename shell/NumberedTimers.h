#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

// A window's numbered timers: each id runs at most one repeating timer, and every expiry calls
// the owner's OnTimer with the id. Tests leave the timers alone and call OnTimer themselves;
// they read here which timers run and at what interval. GUI thread.
class NumberedTimers {
public:
    explicit NumberedTimers(std::function<void(uint32_t)> onTimer);
    ~NumberedTimers();
    NumberedTimers(const NumberedTimers&) = delete;
    NumberedTimers& operator=(const NumberedTimers&) = delete;

    // Starts the timer, or restarts it with the new interval.
    void Set(uint32_t id, int intervalMs);
    // Safe from inside the timer's own expiry.
    void Kill(uint32_t id);
    bool IsRunning(uint32_t id) const;
    // The interval of a running timer, -1 when it does not run.
    int Interval(uint32_t id) const;

private:
    std::function<void(uint32_t)> onTimer_;
    std::map<uint32_t, std::unique_ptr<QTimer>> timers_;
};
