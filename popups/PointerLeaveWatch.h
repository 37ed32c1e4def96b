#pragma once

#include <QPoint>
#include <cstdint>

#include "platform/qt/PointerSource.h"

class NumberedTimers;
class QWidget;

// Tells the owner of a pop-up that follows the pointer when the pointer is no longer over the
// owner or the pop-up, however it left. The desktop reports no leave when the pointer jumps (a
// fast hand, a remote desktop) and the owner hears nothing at all while a modal window takes the
// input, so while its pop-up is open, or about to open, the owner looks every 100 ms on a
// numbered timer of its own. A pointer that has not moved since the last look is where it was
// (the watch starts on a move over the owner) and is not looked up again. GUI thread.
class PointerLeaveWatch {
public:
    // The owner's timer that runs the watch (no owner uses this id for anything else), and its
    // period.
    static constexpr uint32_t kTimer = 9;
    static constexpr int kIntervalMs = 100;

    // pointer: where the watch reads the pointer (outlives the watch).
    PointerLeaveWatch(const QWidget& owner, NumberedTimers& timers,
                      const PointerSource& pointer = PointerSource::Screen());

    // Starts looking, from where the pointer is now; nothing when the watch already runs.
    void Start();
    void Stop();
    bool IsRunning() const;
    // The timer's tick, with the owner's pop-up (null while none is shown): true when the pointer
    // has left; the watch has stopped then, and the owner closes its pop-up.
    bool OnTimer(const QWidget* popup);

    // Whether a pointer over `under` (the widget there; null when none of the program's is) is
    // over the owner or its pop-up: `under` is one of them or lies inside one, and `modal` (the
    // modal window taking the input, null for none) is none or holds the owner.
    static bool IsOver(const QWidget& owner, const QWidget* popup, const QWidget* under,
                       const QWidget* modal);
    // The same for the pointer at a screen point, now.
    static bool IsPointerOver(const QWidget& owner, const QWidget* popup, const QPoint& pointer);

private:
    static bool BlocksOwner(const QWidget* modal, const QWidget& owner);

    const QWidget& owner_;
    NumberedTimers& timers_;
    const PointerSource& pointer_;
    QPoint last_;
};
