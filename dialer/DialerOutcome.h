#pragma once

#include <cstdint>
#include <string>

#include "router/NumberMode.h"

struct WatchedPhone;

// What the pane shows or asks for once an action of the dialer's logic has returned, so that no
// call lock is held while a window waits for the operator: the main frame's request for a watched
// extension (with the warning shown when the frame refuses it), or a message for the operator,
// after which a refused transfer target is offered again for correction. Most actions have none.
struct DialerOutcome {
    enum class FrameRequest { None, ParkOrPickup, MakeCall };
    enum MessageIcon : int { kIconError = 1, kIconWarning = 2 };

    FrameRequest request = FrameRequest::None;
    // The watched extension of the request (a phone of line 0, valid until the GUI thread
    // handles its next event) and the request's mode.
    WatchedPhone* phone = nullptr;
    NumberMode mode = NumberMode::kServiceKey;
    // Shown with the warning icon when the frame answers the request with non-zero.
    std::string refusedWarning;
    // Shown as soon as the action has returned.
    std::string message;
    MessageIcon icon = kIconWarning;
    // The call whose transfer target the message refuses; once the operator has read it, the
    // target is selected again if the call still waits for one. 0 none.
    uint64_t refusedTransferCall = 0;

    bool IsEmpty() const { return request == FrameRequest::None && message.empty(); }
};

// Where an outcome is shown: the main frame answers its requests, the operator reads its messages.
class DialerOutcomeDisplay {
public:
    virtual ~DialerOutcomeDisplay() = default;
    // The frame's answer to a park-or-pickup or make-call request; non-zero: refused.
    virtual int64_t AskFrame(DialerOutcome::FrameRequest request, WatchedPhone& phone,
                             NumberMode mode) = 0;
    virtual void ShowMessage(const std::string& text, DialerOutcome::MessageIcon icon) = 0;
};
