#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

// A window's numbered timers: each id runs at most once at a time and every expiry calls the
// owner's OnTimer(id) on the GUI thread. Tests call OnTimer themselves and only read which timers
// run, so nothing waits for time.
class NumberedTimers {
public:
    explicit NumberedTimers(std::function<void(uint32_t)> onTimer);
    ~NumberedTimers();
    NumberedTimers(const NumberedTimers&) = delete;
    NumberedTimers& operator=(const NumberedTimers&) = delete;

    // Starts or restarts the timer; a repeating one fires until it is killed.
    void Set(uint32_t id, int intervalMs, bool once = false);
    // False when it was not running.
    bool Kill(uint32_t id);
    // The same two under the names the windows' timer handling uses elsewhere.
    void SetTimer(uint32_t id, int intervalMs) { Set(id, intervalMs); }
    bool KillTimer(uint32_t id) { return Kill(id); }
    bool IsRunning(uint32_t id) const;
    // The interval of a running timer, -1 when it is not running.
    int Interval(uint32_t id) const;

private:
    std::function<void(uint32_t)> onTimer_;
    std::map<uint32_t, std::unique_ptr<QTimer>> timers_;
};
