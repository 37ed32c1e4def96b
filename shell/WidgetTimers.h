#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

#include "shell/NumberedTimers.h"

// A window's numbered timers under the names the pop-ups use: each id runs until it is killed,
// firing onTimer(id) on the GUI thread; setting a running id again restarts it with the new
// interval.
class WidgetTimers : public NumberedTimers {
public:
    WidgetTimers(QObject* /*owner*/, std::function<void(uint32_t id)> onTimer)
        : NumberedTimers(std::move(onTimer)) {}

    void SetTimer(uint32_t id, int intervalMs) { Set(id, intervalMs); }
    // False when the timer was not running.
    bool KillTimer(uint32_t id) { return Kill(id); }
};
