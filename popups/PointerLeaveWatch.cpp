/*
 * Watches the pointer on the owner's numbered timer. Start records where the pointer is and arms
 * the timer. Each tick looks the pointer up only when it moved or a modal window blocks the owner.
 * When it is over neither the owner nor the pop-up, the watch stops and reports the leave. IsOver
 * and IsPointerOver run the same test without a watch.
 */
#include "popups/PointerLeaveWatch.h"

#include <QApplication>
#include <QWidget>

#include "controls/NumberedTimers.h"

PointerLeaveWatch::PointerLeaveWatch(const QWidget& owner, NumberedTimers& timers,
                                     const PointerSource& pointer)
    : owner_(owner), timers_(timers), pointer_(pointer) {}

void PointerLeaveWatch::Start() {
    // A second Start keeps the first position and timer instead of restarting them.
    if (IsRunning()) {
        return;
    }
    last_ = pointer_.Position();
    timers_.Set(kTimer, kIntervalMs);
}

void PointerLeaveWatch::Stop() {
    timers_.Kill(kTimer);
}

bool PointerLeaveWatch::IsRunning() const {
    return timers_.IsRunning(kTimer);
}

bool PointerLeaveWatch::OnTimer(const QWidget* popup) {
    const QWidget* modal = QApplication::activeModalWidget();
    const QPoint pointer = pointer_.Position();
    // A blocking modal window forces the look-up even for a still pointer, and IsOver then reports
    // a leave.
    if (pointer == last_ && !BlocksOwner(modal, owner_)) {
        return false;
    }
    last_ = pointer;
    if (IsOver(owner_, popup, QApplication::widgetAt(pointer), modal)) {
        return false;
    }
    // Stopped before reporting, so one leave is reported once.
    Stop();
    return true;
}

bool PointerLeaveWatch::BlocksOwner(const QWidget* modal, const QWidget& owner) {
    // A modal window that is the owner or contains it does not block it.
    return modal != nullptr && modal != &owner && !modal->isAncestorOf(&owner);
}

bool PointerLeaveWatch::IsOver(const QWidget& owner, const QWidget* popup, const QWidget* under,
                               const QWidget* modal) {
    if (BlocksOwner(modal, owner) || under == nullptr) {
        return false;
    }
    const auto holds = [under](const QWidget* window) {
        return window != nullptr && (under == window || window->isAncestorOf(under));
    };
    // A null pop-up holds nothing, so only the owner counts then.
    return holds(&owner) || holds(popup);
}

bool PointerLeaveWatch::IsPointerOver(const QWidget& owner, const QWidget* popup,
                                      const QPoint& pointer) {
    return IsOver(owner, popup, QApplication::widgetAt(pointer), QApplication::activeModalWidget());
}
