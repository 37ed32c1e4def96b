/*
 * Keeps one QTimer per id, made on first use and kept after it stops. The timeout connection uses
 * owner_ as context, so callbacks end when the owner is destroyed.
 */
#include "shell/WidgetTimers.h"

void WidgetTimers::SetTimer(uint32_t id, int intervalMs) {
    std::unique_ptr<QTimer>& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, owner_, [this, id]() { onTimer_(id); });
    }
    timer->start(intervalMs);
}

bool WidgetTimers::KillTimer(uint32_t id) {
    auto found = timers_.find(id);
    // An id never set, or one already stopped, reports false.
    if (found == timers_.end() || !found->second->isActive()) {
        return false;
    }
    found->second->stop();
    return true;
}

bool WidgetTimers::IsRunning(uint32_t id) const {
    auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

int WidgetTimers::Interval(uint32_t id) const {
    return IsRunning(id) ? timers_.at(id)->interval() : -1;
}
