#pragma once

#include <vector>

#include "calls/VoiceMessage.h"
#include "protocol/VoiceMailInfo.h"

// The voice-mail messages of a mailbox, in the order the exchange listed them, and each made
// into the message the voice-mail list shows (prepared[i] of messages[i]) where the list arrived,
// so that a mailbox of thousands costs the GUI thread no reading of callers.
struct VoiceMailListEvent {
    std::vector<VoiceMailInfo> messages;
    std::vector<VoiceMessage> prepared;
};
