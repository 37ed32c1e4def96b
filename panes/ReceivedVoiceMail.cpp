#include "panes/ReceivedVoiceMail.h"

#include <algorithm>

#include "calls/DecodeHtmlEntities.h"
#include "shell/VoiceMessage.h"
#include "views/VoiceMailRows.h"

namespace {

VoiceMessage MessageOf(const VoiceMailInfo& info) {
    VoiceMessage message;
    message.Clear();
    message.caller.storedText = info.owner;
    message.caller.Parse(&DecodeHtmlEntities);
    message.state = static_cast<int32_t>(info.state);
    message.duration = info.duration;
    message.type = info.type;
    message.startTime = info.startTime;
    message.size = info.size;
    message.id = info.msgId;
    message.filePresent = 0;
    return message;
}

}  // namespace

bool ReceivedVoiceMail::Apply(const VoiceMailInfoList& received, VoiceMailRows& rows) {
    bool changed = false;
    for (const VoiceMailInfo& info : received) {
        auto known = std::find_if(messages_.begin(), messages_.end(),
                                  [&info](const auto& own) { return own.msgId == info.msgId; });
        if (known == messages_.end()) {
            messages_.push_back(info);
            rows.AddRow(MessageOf(info));
            changed = true;
        } else if (known->state != info.state) {
            *known = info;
            rows.SetRowState(info.msgId, static_cast<int32_t>(info.state));
            changed = true;
        }
    }
    if (messages_.size() != received.size()) {
        for (auto own = messages_.begin(); own != messages_.end();) {
            const bool listed =
                std::any_of(received.begin(), received.end(),
                            [&own](const auto& info) { return info.msgId == own->msgId; });
            if (listed) {
                ++own;
                continue;
            }
            rows.RemoveRow(own->msgId);
            own = messages_.erase(own);
            changed = true;
        }
    }
    return changed;
}

bool ReceivedVoiceMail::Clear(VoiceMailRows& rows) {
    const bool had = !messages_.empty();
    messages_.clear();
    rows.ClearRows();
    return had;
}

int ReceivedVoiceMail::WaitingMessages(const MwiInfoList& counts) {
    return ::WaitingMessages(counts, MwiCounts::All);
}
