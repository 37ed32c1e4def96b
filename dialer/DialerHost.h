#pragma once

#include <cstdint>
#include <string>

// What the dialer's logic needs of the window that shows it: repaints, the pane's numbered
// timers, the address box's focus and the main frame's reconnection timer. Nothing here waits for
// the operator: message boxes and the main frame's requests are the pane's, after an action has
// returned (DialerOutcome). GUI thread.
class DialerHost {
public:
    virtual ~DialerHost() = default;

    // Draws one slot's icon and, when the logic changed them, the shared controls.
    virtual void RepaintSlot(int32_t slot) = 0;
    // The shared controls changed (labels, buttons, address box, tool tips).
    virtual void ControlsChanged() = 0;

    virtual void SetTimer(uint32_t id, int intervalMs) = 0;
    virtual void KillTimer(uint32_t id) = 0;

    // The address box's text as typed, and changes to it.
    virtual std::string AddressText() const = 0;
    virtual void SetAddressText(const std::string& text) = 0;
    // Adds a dial-pad key at the end without moving the focus.
    virtual void AppendAddressChar(char key) = 0;
    virtual bool AddressHasFocus() const = 0;
    // Whether the keyboard focus lies outside the pane (another pane, another window): a slot
    // drawn then leaves the focus and the foreground where the operator has them.
    virtual bool FocusElsewhere() const = 0;
    virtual void FocusAddress() = 0;
    virtual void SelectAllAddress() = 0;

    // Stops the main frame's automatic reconnection timer (the operator connects by hand).
    virtual void KillReconnectTimer() = 0;

    // More voice messages wait than the last count said: text tells how many.
    virtual void OnNewVoiceMail(const std::string& text) = 0;
    // News of a call that the pane does not show: its slot was freed where the pane does not
    // show how the call ended (the shown slot goes back to the presence, or the call was not the
    // one shown), or its party was put on hold in a slot aside. status says what happened
    // ("Call ended", "Transfer succeeded", "Call held"...), with its party; line is the slot
    // whose call ended, -1 for news of no line's end.
    virtual void TellCallAside(int32_t line, const std::string& status, const std::string& name,
                               const std::string& number) = 0;
    // While on, what the pane shows belongs to a change that is told elsewhere or not at all (a
    // call parked, which its orbit's card tells with the orbit): it is shown without being spoken.
    virtual void KeepQuiet(bool /*on*/) {}
};
