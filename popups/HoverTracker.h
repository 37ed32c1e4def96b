#pragma once

#include <cstdint>
#include <optional>

// The pointer-rests-on-a-row rule of the lists and the contacts tree: a pop-up opens for a row
// once the pointer has rested on it for 500 ms; moving within the row postpones it, moving onto
// another row closes an open pop-up, leaving every row closes it. Rows are named by id, so a row
// the source removes can be forgotten without a dangling pointer. The owner runs the actions.
class HoverTracker {
public:
    static constexpr int kHoverTimer = 1;
    static constexpr int kHoverDelayMs = 500;

    enum Action : unsigned {
        kNone = 0,
        kClosePopup = 1,  // close the pop-up if its window exists
        kStartTimer = 2,  // (re)start the hover timer with 500 ms
        kStopTimer = 4,   // stop the hover timer
    };

    // The pointer moved; row is the id of the row under it (none: no row). popupShown: the
    // pop-up's window exists. Nothing while a drag runs.
    unsigned OnMove(std::optional<int64_t> row, bool popupShown, bool dragRunning);
    // The hover timer fired: the row whose pop-up to show, none while a drag runs.
    std::optional<int64_t> OnTimer(bool dragRunning);
    // The pointer left the list and the pop-up (the window under the cursor is neither); with
    // the pop-up under the cursor nothing happens.
    unsigned OnLeave(bool cursorOverPopup);
    // The pop-up could not be shown, or the row went away.
    void Forget() { row_.reset(); }
    // Drops the hover row when it is the removed row; true when it was.
    bool Forget(int64_t removedRow);
    // Drops everything: the actions that close the pop-up and stop a running timer.
    unsigned Reset();

    std::optional<int64_t> Row() const { return row_; }
    bool TimerArmed() const { return timerArmed_; }

private:
    std::optional<int64_t> row_;
    bool timerArmed_ = false;
};
