#pragma once

// What a pane is to do with a number handed to it (CConsoleWndBase::SetPhoneNumber), and the
// mode of the main frame's make-call and park-or-pickup requests. The phone pane reads the modes
// from kServiceKey up as request bits: bit 8 makes a transfer target consultative.
enum class NumberMode : int {
    // The messenger writes to the number; the keyboard goes on to what is written.
    kWriteTo = -2,
    // The pane only takes the number into its box (a drop, a list's row, a number handed over).
    kShow = -1,
    // One of the phone pane's own keys dials its service code (voice mail, park).
    kServiceKey = 0,
    // A call placed for a card, through the dial rules.
    kCall = 1,
    // Dialled at once as it stands, without the dial rules (a pick-up, a park orbit, paging, a
    // barge-in).
    kDialAsIs = 2,
    // The operator's own call (Enter, the call key, a double-click or Return on a row or card),
    // through the dial rules.
    kOperatorCall = 9,
};

// A transfer target handed in this mode makes the transfer consultative.
constexpr bool IsConsultative(NumberMode mode) {
    return static_cast<int>(mode) >= 0 && (static_cast<int>(mode) & 8) != 0;
}

// The phone pane runs a number handed in this mode through the dial rules before it dials it
// (or, for kShow, once the operator presses Enter on it).
constexpr bool GoesThroughDialRules(NumberMode mode) {
    return mode != NumberMode::kDialAsIs && mode != NumberMode::kWriteTo;
}
