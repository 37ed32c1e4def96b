/*
 * Ties the resting-pointer rule to the owner's timers and pop-up. Each handler asks the tracker
 * for a bit set of actions and passes it to Run. Run closes the pop-up through the owner's
 * callback, kills or sets the hover timer, and keeps the leave watch running while the tracker
 * holds a row. The owner feeds moves, timer ticks and leaves in, and opens the row that
 * OnHoverTimer returns.
 */
#include "popups/HoverPopup.h"

#include <QApplication>
#include <QWidget>

#include "controls/NumberedTimers.h"

HoverPopup::HoverPopup(const QWidget& owner, NumberedTimers& timers,
                       std::function<QWidget*()> popupWindow, std::function<void()> closePopup,
                       const PointerSource& pointer)
    : timers_(timers),
      pointer_(pointer),
      popupWindow_(std::move(popupWindow)),
      closePopup_(std::move(closePopup)),
      watch_(owner, timers, pointer) {}

void HoverPopup::Run(unsigned actions) {
    // The close callback is only called while a window exists.
    if ((actions & HoverTracker::kClosePopup) != 0 && PopupShown()) {
        closePopup_();
    }
    // Stop comes before start, so a set carrying both restarts the timer instead of leaving it
    // dead.
    if ((actions & HoverTracker::kStopTimer) != 0) {
        timers_.Kill(kHoverTimer);
    }
    if ((actions & HoverTracker::kStartTimer) != 0) {
        timers_.Set(kHoverTimer, HoverTracker::kHoverDelayMs);
    }
    // The watch follows the tracker's row after the actions, whichever handler ran.
    if (tracker_.Row()) {
        watch_.Start();
    } else {
        watch_.Stop();
    }
}

void HoverPopup::OnMove(std::optional<int64_t> row, bool dragRunning) {
    Run(tracker_.OnMove(row, PopupShown(), dragRunning));
}

std::optional<int64_t> HoverPopup::OnHoverTimer(bool dragRunning) {
    // Killed so a rest fires the timer once; only a later move arms it again.
    timers_.Kill(kHoverTimer);
    return tracker_.OnTimer(dragRunning);
}

void HoverPopup::Forget() {
    tracker_.Forget();
    watch_.Stop();
}

void HoverPopup::OnLeave() {
    // Nothing of the program's under the pointer is another program's window: the pointer has
    // left.
    const QWidget* popup = popupWindow_();
    // widgetAt gives null when the point lies on none of the program's widgets, which counts as
    // not over the pop-up.
    const QWidget* under = QApplication::widgetAt(pointer_.Position());
    const bool overPopup =
        popup != nullptr && under != nullptr && (under == popup || popup->isAncestorOf(under));
    Run(tracker_.OnLeave(overPopup));
}

void HoverPopup::OnWatchTimer() {
    if (watch_.OnTimer(popupWindow_())) {
        // The watch has already stopped itself, so this only drops the row and closes the pop-up.
        Run(tracker_.Reset());
    }
}

void HoverPopup::Reset() {
    // The stop is forced because the tracker only adds it while it thinks the timer is armed.
    Run(tracker_.Reset() | HoverTracker::kStopTimer);
}
