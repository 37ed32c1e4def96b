/*
 * Resets a call record for reuse, keeping dialledNumber, and makes every text valid UTF-8 through
 * the parties and MakeValidUtf8.
 */
#include "history/CallHistoryRecord.h"

#include "base/Utf8Text.h"

void CallHistoryRecord::Clear() {
    caller.ClearParsed();
    callee.ClearParsed();
    id = 0;
    direction = 0;
    startTime = 0;
    duration = 0;
    callType = 0;
    callGuid.clear();
    unsaved = 1;
}

void CallHistoryRecord::MakeTextsValid() {
    caller.MakeTextsValid();
    callee.MakeTextsValid();
    MakeValidUtf8(dialledNumber);
    MakeValidUtf8(callGuid);
}
