#pragma once

#include "history/CallHistoryRecord.h"
#include "store/Rect.h"

// One call of the history lists: its record and where the call-history view drew it.
struct CallHistoryEntry {
    Rect rect;
    CallHistoryRecord record;
};
