#pragma once

#include <cstdint>
#include <string>

// One voice-mail message as a "vmlistarrived" list delivers it. Each list element fills a fresh
// record: a member that is missing leaves its field at the value below.
struct VoiceMailInfo {
    int32_t msgId = 0;      // "MsgID"
    uint8_t type = 0;       // "Type", low 8 bits
    uint32_t state = 0;     // "State", low 8 bits
    int64_t startTime = 0;  // "StartTime", seconds since 1970
    int32_t duration = 0;   // "Duration", seconds
    int32_t size = 0;       // "Size", bytes; 0 when the exchange sent no usable size
    int32_t extra = 0;      // filled by no member
    std::string owner;      // "Owner"

    bool operator==(const VoiceMailInfo&) const = default;
};
