#include "platform/qt/QtLoopDriver.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <limits>

QtLoopDriver::QtLoopDriver(std::function<void()> dispatch) : dispatch_(std::move(dispatch)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { dispatch_(); });
}

void QtLoopDriver::RequestDispatch() {
    // A queued call to an object is dropped with the object, so a wake-up that races with the
    // loop's end finds nothing to call.
    QMetaObject::invokeMethod(
        this, [this] { dispatch_(); }, Qt::QueuedConnection);
}

void QtLoopDriver::ArmFor(Clock::TimePoint wakeAt) {
    if (wakeAt == Clock::TimePoint::max()) {
        timer_.stop();
        return;
    }
    using namespace std::chrono;
    const auto left = duration_cast<milliseconds>(wakeAt - steady_clock::now()).count();
    // Whole milliseconds round down; one more makes sure the timer is due when it fires.
    const auto ms = std::clamp<long long>(left + 1, 0, std::numeric_limits<int>::max());
    timer_.start(static_cast<int>(ms));
}
