#pragma once

#include "callcontrol/VoiceMessage.h"
#include "store/Rect.h"

// One row of the voice-mail list: the message and where the list draws it. Made where the
// exchange's list arrives (the network thread), so that a mailbox of thousands costs the GUI
// thread no allocation for its rows; the list's from then on.
struct VoiceMailRow {
    Rect rect;
    VoiceMessage message;
    int playing = 0;  // 1 while the call manager plays this message
};
