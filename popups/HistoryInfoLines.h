#pragma once

#include <string>
#include <vector>

#include "calls/VoiceMessage.h"
#include "history/CallHistoryRecord.h"
#include "history/MessageRecord.h"

// The label/value lines of the pop-ups that the history, message and voice-mail lists show for
// a row. Values are plain text; the pop-up lays them out and draws them.
struct HistoryInfoLine {
    std::string label;
    std::string value;

    bool operator==(const HistoryInfoLine&) const = default;
};

// The label tables, in the operator's language.
std::vector<std::string> CallHistoryLabels();
std::vector<std::string> MessageHistoryLabels();
std::vector<std::string> VoiceMailLabels();

std::vector<HistoryInfoLine> CallHistoryInfoLines(const CallHistoryRecord& record);
std::vector<HistoryInfoLine> MessageHistoryInfoLines(const MessageRecord& record);
std::vector<HistoryInfoLine> VoiceMailInfoLines(const VoiceMessage& message);
