#pragma once

#include <cstdint>

// The voice-mail list as the call manager uses it (the window class implements it).
class IVoiceMailList {
public:
    virtual ~IVoiceMailList() = default;
    // 1: marks the message's row as playing; 0: clears the marks. Repaints.
    virtual void SetActiveRow(int flag, int32_t messageId) = 0;
};
