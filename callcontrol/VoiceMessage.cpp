/*
 * Builds voice-mail records from the exchange's listing entries, and compares two records field by
 * field.
 */
#include "callcontrol/VoiceMessage.h"

#include "callcontrol/DecodeHtmlEntities.h"

void VoiceMessage::Clear() {
    *this = VoiceMessage();
    id = -1;
}

VoiceMessage VoiceMessageOf(const VoiceMailInfo& info) {
    VoiceMessage message;
    message.Clear();
    // The raw owner text is stored first, then parsed into the caller with DecodeHtmlEntities
    // applied to it.
    message.caller.storedText = info.owner;
    message.caller.Parse(&DecodeHtmlEntities);
    // The listing's state becomes a plain int32_t, so it carries the MessageState values.
    message.state = static_cast<int32_t>(info.state);
    message.duration = info.duration;
    message.type = info.type;
    message.startTime = info.startTime;
    message.size = info.size;
    message.id = info.msgId;
    message.filePresent = 0;
    return message;
}

bool SameVoiceMessage(const VoiceMessage& a, const VoiceMessage& b) {
    return a.id == b.id && a.startTime == b.startTime && a.duration == b.duration &&
           a.caller.storedText == b.caller.storedText && a.type == b.type && a.size == b.size;
}
