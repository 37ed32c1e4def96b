#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

// A window's numbered timers: each id runs until it is killed, firing onTimer(id) on the GUI
// thread; setting a running id again restarts it with the new interval. Tests call the owner's
// timer handler directly and read here which timers run.
class WidgetTimers {
public:
    WidgetTimers(QObject* owner, std::function<void(uint32_t id)> onTimer)
        : owner_(owner), onTimer_(std::move(onTimer)) {}
    WidgetTimers(const WidgetTimers&) = delete;
    WidgetTimers& operator=(const WidgetTimers&) = delete;

    void SetTimer(uint32_t id, int intervalMs);
    // False when the timer was not running.
    bool KillTimer(uint32_t id);
    bool IsRunning(uint32_t id) const;
    // The interval of a running timer, -1 when it does not run.
    int Interval(uint32_t id) const;

private:
    QObject* owner_;
    std::function<void(uint32_t)> onTimer_;
    std::map<uint32_t, std::unique_ptr<QTimer>> timers_;
};
