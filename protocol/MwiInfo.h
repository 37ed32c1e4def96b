#pragma once

#include <cstdint>

// One set of message-waiting counts from "mwilistarrived"; -1 is a count the exchange did not
// state.
struct MwiInfo {
    int32_t type = 5;
    int32_t newMsg = -1;
    int32_t oldMsg = -1;
    int32_t newUrgentMsg = -1;
    int32_t oldUrgentMsg = -1;

    bool operator==(const MwiInfo&) const = default;
};
