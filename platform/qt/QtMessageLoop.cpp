#include "platform/qt/QtMessageLoop.h"

#include "platform/qt/QtLoopDriver.h"

QtMessageLoop::QtMessageLoop(Clock& clock)
    : MessageLoop(clock), driver_(std::make_unique<QtLoopDriver>([this] { Dispatch(); })) {
    // The hook runs under the loop's lock on whatever thread posted: it only queues a call.
    SetWakeHook([driver = driver_.get()] { driver->RequestDispatch(); });
}

QtMessageLoop::~QtMessageLoop() {
    SetWakeHook(nullptr);
    driver_.reset();
}

void QtMessageLoop::Dispatch() {
    if (GetState() != State::Open) {
        // BeginClose was called: nothing more is delivered, and Qt need not call again.
        MarkClosed();
        driver_->ArmFor(Clock::TimePoint::max());
        return;
    }
    const Clock::TimePoint next = DispatchReady();
    driver_->ArmFor(next == Clock::TimePoint::max() ? next : GetClock().WakeAt(next));
}
