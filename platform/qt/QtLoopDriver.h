#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/Clock.h"

// The QObject side of QtMessageLoop: lives on the loop's thread, receives the queued wake-up
// calls and owns the timer that brings the next due message-loop timer.
class QtLoopDriver final : public QObject {
    Q_OBJECT

public:
    explicit QtLoopDriver(std::function<void()> dispatch);

    // Any thread: asks for one dispatch on the driver's thread.
    void RequestDispatch();
    // Driver's thread: wake up by this steady-clock moment (max: only a message wakes it).
    void ArmFor(Clock::TimePoint wakeAt);

private:
    std::function<void()> dispatch_;
    QTimer timer_;
};
