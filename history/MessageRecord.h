#pragma once

#include <cstdint>
#include <string>

#include "history/HistoryParty.h"

// The messenger's record of one instant message, as the message history stores it.
struct MessageRecord {
    uint64_t id = 0;
    int32_t direction = 0;  // 0 received, otherwise sent
    std::string dialledNumber;
    uint64_t requestId = 0;      // id of the send request; matched by the delivery report
    int32_t unsaved = 1;         // 1 until stored
    int64_t time = 0;            // seconds since 1970
    int32_t deliveryStatus = 0;  // 2 delivered, 0 failed
    HistoryParty sender;
    HistoryParty recipient;
    std::string body;
    std::string type;
    std::string subtype;
    int32_t errorCode = 0;
    // The exchange's number of an arriving message; 0 for the operator's own and for a message
    // stored before the number was kept.
    uint64_t exchangeId = 0;

    // Empties the texts and zeroes the numbers, and marks the record unsaved; the parties' stored
    // texts and the dialled number keep their values.
    void Clear();
    // Every text as valid UTF-8 without NULs, as it is stored and shown.
    void MakeTextsValid();
};
