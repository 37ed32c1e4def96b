#pragma once

#include <memory>

#include "platform/Clock.h"
#include "platform/MessageLoop.h"

class QtLoopDriver;

// The GUI thread's message loop, driven by Qt's event loop: posts and sends from any thread are
// handed to Qt as one queued call on the loop's thread, and the loop's numbered timers fire from
// one Qt timer re-armed for the next due time. Everything the headless loop promises holds here
// too (see MessageLoop); Qt's own loop (QApplication::exec, a dialog's exec) serves it, so the
// call manager, the panes and their timers keep running while a modal dialog is open.
//
// Construct it on the thread that runs Qt's event loop, after the QApplication; destroy it on
// the same thread before the QApplication.
class QtMessageLoop final : public MessageLoop {
public:
    explicit QtMessageLoop(Clock& clock = Clock::Steady());
    ~QtMessageLoop() override;

private:
    void Dispatch();

    std::unique_ptr<QtLoopDriver> driver_;
};
