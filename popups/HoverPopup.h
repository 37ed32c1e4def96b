#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/qt/PointerSource.h"
#include "popups/HoverTracker.h"
#include "popups/PointerLeaveWatch.h"

class NumberedTimers;
class QWidget;

// The resting-pointer pop-up of the history lists and the contacts tree, on the owner's side:
// HoverTracker's rule run on the owner's hover timer (1, 500 ms), and the pop-up closed once the
// pointer is no longer over the owner, however it left (PointerLeaveWatch on the owner's timer
// 9, while a row is held). The owner says which row the pointer is on and opens the pop-up; this
// closes it through the owner. GUI thread.
class HoverPopup {
public:
    static constexpr uint32_t kHoverTimer = HoverTracker::kHoverTimer;
    static constexpr uint32_t kWatchTimer = PointerLeaveWatch::kTimer;

    // The owner's pop-up: its window while it is shown (else null), and closing it; pointer:
    // where the pointer is read (outlives this).
    HoverPopup(const QWidget& owner, NumberedTimers& timers, std::function<QWidget*()> popupWindow,
               std::function<void()> closePopup,
               const PointerSource& pointer = PointerSource::Screen());

    // The pointer moved over the owner; row: the row under it, none for no row.
    void OnMove(std::optional<int64_t> row, bool dragRunning);
    // The hover timer fired: the row whose pop-up opens now; none while a drag runs.
    std::optional<int64_t> OnHoverTimer(bool dragRunning);
    // The pop-up could not be shown for the row.
    void Forget();
    // The pointer left the owner, or the pop-up away from the row: unless the window under the
    // pointer is the pop-up, the pop-up closes.
    void OnLeave();
    // The watch's timer.
    void OnWatchTimer();
    // The pop-up closes and both timers stop (a press, a drag, the row gone).
    void Reset();

    bool PopupShown() const { return popupWindow_() != nullptr; }
    const HoverTracker& Tracker() const { return tracker_; }
    const PointerLeaveWatch& Watch() const { return watch_; }

private:
    // Runs the tracker's actions; the watch runs while a row is held.
    void Run(unsigned actions);

    NumberedTimers& timers_;
    const PointerSource& pointer_;
    std::function<QWidget*()> popupWindow_;
    std::function<void()> closePopup_;
    HoverTracker tracker_;
    PointerLeaveWatch watch_;
};
