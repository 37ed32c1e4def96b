#pragma once

#include <cstdint>

#include "history/CallHistoryRecord.h"
#include "store/Rect.h"

// One call of the history lists: its record, where the call-history view drew it, and where it
// stands in the order the calls came (HistoryLists::NextArrival), by which the list is ordered
// whatever time the exchange stamped the call with.
struct CallHistoryEntry {
    Rect rect;
    CallHistoryRecord record;
    uint64_t arrival = 0;
};
