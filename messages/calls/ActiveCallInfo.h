#pragma once

#include <cstdint>
#include <string>

#include "protocol/PartyInfo.h"

// One entry of the active-calls list ("callslistarrived").
struct ActiveCallInfo {
    PartyInfo caller;
    PartyInfo callee;
    uint64_t callId = 0;
    std::string callGuid;
    int64_t startTime = 0;
    bool onHold = false;

    bool operator==(const ActiveCallInfo&) const = default;
};
