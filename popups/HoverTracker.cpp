/*
 * Keeps the hover row and whether the hover timer is armed, and turns each event into a bit set of
 * Action values. A row is taken only on a move while no pop-up is shown, and OnTimer hands it back
 * once.
 */
#include "popups/HoverTracker.h"

unsigned HoverTracker::OnMove(std::optional<int64_t> row, bool popupShown, bool dragRunning) {
    if (dragRunning) {
        return kNone;
    }
    // Leaving every row closes the pop-up; a second move off the rows returns nothing.
    if (!row) {
        if (!row_) {
            return kNone;
        }
        row_.reset();
        timerArmed_ = false;
        return kClosePopup | kStopTimer;
    }
    // Example: row 7 held, pointer now on row 8: the row is dropped and only kClosePopup returns.
    if (row_ && *row_ != *row) {
        // No timer starts with this move: the next move inside the new row starts it.
        row_.reset();
        return kClosePopup;
    }
    // The same row with its pop-up open asks for nothing, so small moves do not restart the timer.
    if (popupShown) {
        return kNone;
    }
    row_ = row;
    timerArmed_ = true;
    return kStartTimer;
}

std::optional<int64_t> HoverTracker::OnTimer(bool dragRunning) {
    timerArmed_ = false;
    if (dragRunning) {
        return std::nullopt;
    }
    return row_;
}

unsigned HoverTracker::OnLeave(bool cursorOverPopup) {
    if (cursorOverPopup) {
        return kNone;
    }
    return Reset();
}

bool HoverTracker::Forget(int64_t removedRow) {
    if (row_ && *row_ == removedRow) {
        row_.reset();
        return true;
    }
    return false;
}

unsigned HoverTracker::Reset() {
    unsigned actions = kClosePopup;
    // The stop is asked for only when this tracker armed the timer.
    if (timerArmed_) {
        actions |= kStopTimer;
    }
    row_.reset();
    timerArmed_ = false;
    return actions;
}
