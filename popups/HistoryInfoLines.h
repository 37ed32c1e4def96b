#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "callcontrol/VoiceMessage.h"
#include "history/CallHistoryRecord.h"
#include "history/MessageRecord.h"

// The label/value lines of the pop-ups that the history, message and voice-mail lists show for
// a row. Values are plain text; the pop-up lays them out and draws them.
struct HistoryInfoLine {
    // What the value is: a text, which wraps, or a party's name or number, each on one line.
    enum Kind : int32_t { kText = 0, kPartyName = 1, kPartyNumber = 2 };

    std::string label;
    std::string value;
    int32_t kind = kText;

    bool operator==(const HistoryInfoLine&) const = default;
    // As a test's failure names it.
    friend void PrintTo(const HistoryInfoLine& line, std::ostream* out) {
        *out << '{' << line.label << ", " << line.value << ", " << line.kind << '}';
    }
};

// The label tables, in the operator's language.
std::vector<std::string> CallHistoryLabels();
std::vector<std::string> MessageHistoryLabels();
std::vector<std::string> VoiceMailLabels();

std::vector<HistoryInfoLine> CallHistoryInfoLines(const CallHistoryRecord& record);
std::vector<HistoryInfoLine> MessageHistoryInfoLines(const MessageRecord& record);
std::vector<HistoryInfoLine> VoiceMailInfoLines(const VoiceMessage& message);
