#pragma once

#include <cstdint>
#include <string>

#include "messages/subscription/DialogParty.h"

// One dialog of a watched extension, from a "dlgarrived" element. The defaults are what an element
// gets for a member that is missing or of another type. The codes of dir, event, dlgState and
// callState are the exchange's.
struct DialogInfo {
    uint64_t callId = 0;
    int32_t dir = 2;
    int32_t event = 7;
    int32_t dlgState = 5;
    int32_t dur = 0;
    uint64_t replaces = 0;
    DialogParty referredBy;
    DialogParty local;
    DialogParty remote;  // remote.kind is the dialog's call type
    int32_t callState = 0;
    std::string callGuid;

    bool operator==(const DialogInfo&) const = default;
};
