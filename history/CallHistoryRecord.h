#pragma once

#include <cstdint>
#include <string>

#include "history/HistoryParty.h"

// One call-history entry.
struct CallHistoryRecord {
    int64_t id = 0;
    int32_t direction = 0;  // 1 when the operator made the call
    std::string dialledNumber;
    int64_t startTime = 0;  // seconds since 1970
    int32_t unsaved = 1;    // 1 until the row is written
    int32_t duration = 0;   // seconds
    HistoryParty caller;
    HistoryParty callee;
    int32_t callType = 0;  // 1 to 5, the history pane's classification
    // The exchange's id of the call (its record's CallGUID); empty when it sent none.
    std::string callGuid;

    bool operator==(const CallHistoryRecord&) const = default;

    // Empties the parties (their stored texts stay) and the call's GUID and zeroes the numbers;
    // the dialled number stays; the record counts as unsaved.
    void Clear();
    // Every text as valid UTF-8 without NULs, as it is stored and shown.
    void MakeTextsValid();
};
