#pragma once

#include <cstdint>

#include "history/HistoryParty.h"
#include "messages/files/VoiceMailInfo.h"

// One voice-mail message as the voice-mail pane, its list and its pop-up show it.
struct VoiceMessage {
    enum TypeFlag : int32_t { kVoice = 1, kFax = 2, kVideo = 4 };
    enum MessageState : int32_t { kNew = 0, kHeard = 1 };

    int64_t id = -1;          // the exchange's message id; -1 while the record is empty
    int64_t startTime = 0;    // seconds since 1970
    int32_t duration = 0;     // seconds
    HistoryParty caller;      // from the exchange's owner text
    int32_t type = 0;         // TypeFlag bits
    int32_t state = 0;        // MessageState
    int32_t size = 0;         // bytes
    int32_t filePresent = 0;  // 1 when the local file existed at the last paint of its row

    bool operator==(const VoiceMessage&) const = default;

    // Empties the record: id -1, texts empty, numbers 0.
    void Clear();
};

// The message as the exchange's list names it (its caller read from the owner text, character
// references decoded), not present on disk. Any thread: a long list is made into messages where
// it arrives, off the GUI thread.
VoiceMessage VoiceMessageOf(const VoiceMailInfo& info);

// Whether two records are the same message as the operator knows it: the same id, caller (as
// read from the owner text, so that another way of writing the same caller is the same caller),
// time, duration, type and size; its state and file mark may differ. An exchange may list an id
// again for another message.
bool SameVoiceMessage(const VoiceMessage& a, const VoiceMessage& b);
