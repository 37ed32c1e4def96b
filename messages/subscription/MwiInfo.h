#pragma once

#include <cstdint>
#include <vector>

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

// Which counts of a mailbox add up: the new ones (new and new urgent), or every one.
enum class MwiCounts { New, All };

// The messages waiting in the voice mailbox (the entries of type 0), as far as an int holds
// them: the counts are added wide and the sum saturates, so a mailbox too full to count stays
// full instead of wrapping to empty. A count below zero is one the exchange did not state; it
// adds nothing.
int32_t WaitingMessages(const std::vector<MwiInfo>& list, MwiCounts which);
