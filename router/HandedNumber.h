#pragma once

#include <string>

class MainFrameRouter;
class RouterWindows;

// A number handed to the console from outside (its command line, or a second start): it waits
// until the phone pane takes calls (the console connected and the own telephone online), then
// goes into the pane as a number dropped on it does, ready for the operator to dial with Enter.
// The phone pane is opened when it is closed. A newer number replaces one that still waits.
// GUI thread.
class HandedNumber {
public:
    HandedNumber(MainFrameRouter& router, RouterWindows& windows);

    // Takes a number; true when it is in the phone pane now, false when it waits.
    bool Take(const std::string& number);
    // Puts a waiting number into the phone pane once the pane takes calls; true when no number
    // waits any more.
    bool Deliver();
    // The number that waits; empty when none.
    const std::string& Waiting() const { return waiting_; }

private:
    MainFrameRouter& router_;
    RouterWindows& windows_;
    std::string waiting_;
};
