/*
 * Keeps one QTimer per id, made on the first Set and kept until this object goes; each timeout
 * hands the id to the owner's callback.
 */
#include "controls/NumberedTimers.h"

#include <QTimer>

NumberedTimers::NumberedTimers(std::function<void(uint32_t)> onTimer)
    : onTimer_(std::move(onTimer)) {}

NumberedTimers::~NumberedTimers() = default;

void NumberedTimers::Set(uint32_t id, int intervalMs, bool once) {
    auto& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // The timer is the connection's context, so the connection ends with it.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, id] { onTimer_(id); });
    }
    timer->setSingleShot(once);
    timer->start(intervalMs);
}

bool NumberedTimers::Kill(uint32_t id) {
    // Stopped, not deleted: the expiry that kills its own timer is still running in it.
    const auto it = timers_.find(id);
    if (it == timers_.end() || !it->second->isActive()) {
        return false;
    }
    it->second->stop();
    return true;
}

bool NumberedTimers::IsRunning(uint32_t id) const {
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

int NumberedTimers::Interval(uint32_t id) const {
    // IsRunning found the id, so at() does not throw.
    return IsRunning(id) ? timers_.at(id)->interval() : -1;
}
