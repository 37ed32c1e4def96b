#include "popups/HistoryInfoLines.h"

#include "controls/FormatDuration.h"
#include "platform/StringTable.h"
#include "popups/HistoryTexts.h"

#include <optional>

namespace {

// The labels in the operator's language, taken when asked: the language can change while the
// program runs (a settings' OK), and a label kept from before would speak the old one.
// A label left out is a blank: the second line of a party with a name.
std::vector<std::string> Labels(std::initializer_list<std::optional<StringId>> ids) {
    std::vector<std::string> labels;
    for (const std::optional<StringId>& id : ids) {
        labels.push_back(id ? strings::Load(*id) : std::string(" "));
    }
    return labels;
}

std::string DirectionText(int32_t direction) {
    return strings::Load(direction != 0 ? StringId::kOutgoing : StringId::kIncoming);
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
        return strings::Load(StringId::kVideo);
    }
    if ((type & VoiceMessage::kVoice) != 0) {
        return strings::Load(StringId::kVoice);
    }
    return {};
}

std::string VoiceMailStatusText(const VoiceMessage& message) {
    const bool faxOrVideo = (message.type & (VoiceMessage::kFax | VoiceMessage::kVideo)) != 0;
    const bool voice = (message.type & VoiceMessage::kVoice) != 0;
    if (message.state == VoiceMessage::kNew) {
        return strings::Load(StringId::kNew);
    }
    if (message.state == VoiceMessage::kHeard && faxOrVideo) {
        return strings::Load(StringId::kRead);
    }
    if (message.state == VoiceMessage::kHeard && voice) {
        return strings::Load(StringId::kPlayed);
    }
    return VoiceMailTypeText(message.type);
}

}  // namespace

std::vector<std::string> CallHistoryLabels() {
    return Labels({StringId::kTypeLabel, StringId::kStatusLabel, StringId::kCallerLabel,
                   std::nullopt, StringId::kCalleeLabel, std::nullopt, StringId::kDateTimeLabel,
                   StringId::kDurationLabel});
}

std::vector<std::string> MessageHistoryLabels() {
    return Labels({StringId::kTypeLabel, StringId::kStatusLabel, StringId::kSenderLabel,
                   std::nullopt, StringId::kRecipientLabel, std::nullopt, StringId::kDateTimeLabel,
                   StringId::kMessageLabel});
}

std::vector<std::string> VoiceMailLabels() {
    return Labels({StringId::kTypeLabel, StringId::kStatusLabel, StringId::kSenderLabel,
                   std::nullopt, StringId::kDateTimeLabel, StringId::kDurationLabel});
}

std::vector<HistoryInfoLine> CallHistoryInfoLines(const CallHistoryRecord& record) {
    const std::vector<std::string> labels = CallHistoryLabels();
    std::vector<HistoryInfoLine> lines;
    lines.push_back({labels[0], DirectionText(record.direction)});
    std::string status = strings::Load(StringId::kMissed);
    if (record.callType == 1 || record.callType == 5) {
        status = strings::Load(StringId::kNotAnswered);
    } else if (record.callType == 2 || record.callType == 4) {
        status = strings::Load(StringId::kAnswered);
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
            status = strings::Load(StringId::kNotDelivered);
            break;
        case 1:
            status = strings::Load(StringId::kPending);
            break;
        case 2:
            status = strings::Load(StringId::kDelivered);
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
    AddParty(lines, strings::Load(StringId::kCallerLabel), labels[3], message.caller);
    lines.push_back({labels[4], DateTimeText(message.startTime)});
    if ((message.type & VoiceMessage::kFax) != 0) {
        lines.push_back({strings::Load(StringId::kSizeLabel), FaxSizeText(message.size)});
    } else {
        lines.push_back({labels[5], FormatDuration(message.duration)});
    }
    return lines;
}
