#include "popups/HistoryInfoLines.h"

#include "controls/FormatDuration.h"
#include "platform/StringTable.h"
#include "popups/HistoryTexts.h"

namespace {

// What the pop-ups say of a record, in the operator's language.
enum InfoText : uint32_t {
    kOutgoingText = 4440,
    kIncomingText = 4441,
    kMissedText = 4442,
    kNotAnsweredText = 4443,
    kAnsweredText = 4444,
    kNotDeliveredText = 4445,
    kPendingText = 4446,
    kDeliveredText = 4447,
    kVideoText = 4448,
    kVoiceText = 4449,
    kNewText = 4450,
    kReadText = 4451,
    kPlayedText = 4452,
    kTypeLabel = 4860,
    kStatusLabel = 4861,
    kCallerLabel = 4862,
    kCalleeLabel = 4863,
    kDateTimeLabel = 4864,
    kDurationLabel = 4865,
    kSenderLabel = 4866,
    kRecipientLabel = 4867,
    kMessageLabel = 4868,
    kSizeLabel = 4869,
};

// The labels in the operator's language, taken when asked: the language can change while the
// program runs (a settings' OK), and a label kept from before would speak the old one.
std::vector<std::string> Labels(std::initializer_list<uint32_t> ids) {
    std::vector<std::string> labels;
    for (uint32_t id : ids) {
        labels.push_back(id != 0 ? strings::Load(id) : std::string(" "));
    }
    return labels;
}

std::string DirectionText(int32_t direction) {
    return strings::Load(direction != 0 ? kOutgoingText : kIncomingText);
}

// A party with a name takes two lines: the name (as the lists show it) under the label, the
// number under a blank label; without a name, one line with the number. The number is the one
// the rows show and a call back dials: the exchange's host in the address is nothing the
// operator dials or reads anywhere else.
void AddParty(std::vector<HistoryInfoLine>& lines, const std::string& label,
              const std::string& blank, const HistoryParty& party) {
    const std::string name = ShownName(party);
    const std::string& number = party.userPart.empty() ? party.address : party.userPart;
    if (!name.empty()) {
        lines.push_back({label, name, HistoryInfoLine::kPartyName});
        lines.push_back({blank, number, HistoryInfoLine::kPartyNumber});
    } else {
        lines.push_back({label, number, HistoryInfoLine::kPartyNumber});
    }
}

std::string VoiceMailTypeText(int32_t type) {
    if ((type & VoiceMessage::kFax) != 0) {
        return "FAX";
    }
    if ((type & VoiceMessage::kVideo) != 0) {
        return strings::Load(kVideoText);
    }
    if ((type & VoiceMessage::kVoice) != 0) {
        return strings::Load(kVoiceText);
    }
    return {};
}

std::string VoiceMailStatusText(const VoiceMessage& message) {
    const bool faxOrVideo = (message.type & (VoiceMessage::kFax | VoiceMessage::kVideo)) != 0;
    const bool voice = (message.type & VoiceMessage::kVoice) != 0;
    if (message.state == VoiceMessage::kNew) {
        return strings::Load(kNewText);
    }
    if (message.state == VoiceMessage::kHeard && faxOrVideo) {
        return strings::Load(kReadText);
    }
    if (message.state == VoiceMessage::kHeard && voice) {
        return strings::Load(kPlayedText);
    }
    return VoiceMailTypeText(message.type);
}

}  // namespace

std::vector<std::string> CallHistoryLabels() {
    return Labels({kTypeLabel, kStatusLabel, kCallerLabel, 0, kCalleeLabel, 0, kDateTimeLabel,
                   kDurationLabel});
}

std::vector<std::string> MessageHistoryLabels() {
    return Labels({kTypeLabel, kStatusLabel, kSenderLabel, 0, kRecipientLabel, 0, kDateTimeLabel,
                   kMessageLabel});
}

std::vector<std::string> VoiceMailLabels() {
    return Labels({kTypeLabel, kStatusLabel, kSenderLabel, 0, kDateTimeLabel, kDurationLabel});
}

std::vector<HistoryInfoLine> CallHistoryInfoLines(const CallHistoryRecord& record) {
    const std::vector<std::string> labels = CallHistoryLabels();
    std::vector<HistoryInfoLine> lines;
    lines.push_back({labels[0], DirectionText(record.direction)});
    std::string status = strings::Load(kMissedText);
    if (record.callType == 1 || record.callType == 5) {
        status = strings::Load(kNotAnsweredText);
    } else if (record.callType == 2 || record.callType == 4) {
        status = strings::Load(kAnsweredText);
    }
    lines.push_back({labels[1], status});
    AddParty(lines, labels[2], labels[3], record.caller);
    AddParty(lines, labels[4], labels[5], record.callee);
    lines.push_back({labels[6], DateTimeText(record.startTime)});
    lines.push_back({labels[7], FormatDuration(record.duration)});
    return lines;
}

std::vector<HistoryInfoLine> MessageHistoryInfoLines(const MessageRecord& record) {
    const std::vector<std::string> labels = MessageHistoryLabels();
    std::vector<HistoryInfoLine> lines;
    lines.push_back({labels[0], DirectionText(record.direction)});
    std::string status;
    switch (record.deliveryStatus) {
        case 0:
            status = strings::Load(kNotDeliveredText);
            break;
        case 1:
            status = strings::Load(kPendingText);
            break;
        case 2:
            status = strings::Load(kDeliveredText);
            break;
        default:
            break;
    }
    lines.push_back({labels[1], status});
    AddParty(lines, labels[2], labels[3], record.sender);
    AddParty(lines, labels[4], labels[5], record.recipient);
    lines.push_back({labels[6], DateTimeText(record.time)});
    lines.push_back({labels[7], record.body});
    return lines;
}

std::vector<HistoryInfoLine> VoiceMailInfoLines(const VoiceMessage& message) {
    const std::vector<std::string> labels = VoiceMailLabels();
    std::vector<HistoryInfoLine> lines;
    lines.push_back({labels[0], VoiceMailTypeText(message.type)});
    lines.push_back({labels[1], VoiceMailStatusText(message)});
    AddParty(lines, strings::Load(kCallerLabel), labels[3], message.caller);
    lines.push_back({labels[4], DateTimeText(message.startTime)});
    if ((message.type & VoiceMessage::kFax) != 0) {
        lines.push_back({strings::Load(kSizeLabel), FaxSizeText(message.size)});
    } else {
        lines.push_back({labels[5], FormatDuration(message.duration)});
    }
    return lines;
}
