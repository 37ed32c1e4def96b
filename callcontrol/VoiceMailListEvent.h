#pragma once

#include <memory>
#include <vector>

#include "callcontrol/VoiceMailRow.h"
#include "messages/files/VoiceMailInfo.h"

// The voice-mail messages of a mailbox, in the order the exchange listed them, and each made
// into the row the voice-mail list shows (prepared[i] of messages[i]) where the list arrived, so
// that a mailbox of thousands costs the GUI thread neither the reading of its callers nor the
// making of its rows.
struct VoiceMailListEvent {
    std::vector<VoiceMailInfo> messages;
    std::vector<std::unique_ptr<VoiceMailRow>> prepared;
};
