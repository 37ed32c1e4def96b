#pragma once

#include <cstdint>
#include <string>

#include "history/CallHistoryRecord.h"
#include "history/MessageRecord.h"

// A call from `other` to the console's own number 101@pbx, as the exchange reports one.
inline CallHistoryRecord CallFrom(const std::string& other, int64_t start) {
    CallHistoryRecord record;
    record.callType = 4;
    record.startTime = start;
    record.caller.storedText = other;
    record.caller.Parse();
    record.callee.storedText = "101@pbx";
    record.callee.Parse();
    return record;
}

// A plain text message from 202@pbx to the console's own number 101@pbx.
inline MessageRecord TextMessage(const std::string& body, int64_t time) {
    MessageRecord record;
    record.time = time;
    record.body = body;
    record.type = "text";
    record.subtype = "plain";
    record.sender.storedText = "202@pbx";
    record.sender.Parse();
    record.recipient.storedText = "101@pbx";
    record.recipient.Parse();
    return record;
}
