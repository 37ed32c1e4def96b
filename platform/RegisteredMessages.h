#pragma once

#include <string>
#include <string_view>

#include "platform/Message.h"

// Process-wide codes for named messages (drag and drop, hover, taskbar notices): the first
// registration of a name draws a new code from [kFirstRegisteredMessage,
// kLastRegisteredMessage]; every later one returns the same code. Names compare exactly.
// Safe from any thread.
class RegisteredMessages {
public:
    // 0 for an empty name or when the range is used up.
    static MessageCode Register(std::string_view name);
    // The name registered for a code, empty when none.
    static std::string NameOf(MessageCode code);
};
