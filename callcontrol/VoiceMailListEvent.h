#pragma once

#include <vector>

#include "protocol/VoiceMailInfo.h"

// The voice-mail messages of a mailbox, in the order the exchange listed them.
struct VoiceMailListEvent {
    std::vector<VoiceMailInfo> messages;
};
