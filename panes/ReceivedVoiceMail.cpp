#include "panes/ReceivedVoiceMail.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "callcontrol/DecodeHtmlEntities.h"
#include "calls/VoiceMessage.h"
#include "lists/VoiceMailRows.h"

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

// The same message as far as the operator sees it (SameVoiceMessage): everything but its state.
bool SameListing(const VoiceMailInfo& a, const VoiceMailInfo& b) {
    return a.msgId == b.msgId && a.type == b.type && a.startTime == b.startTime &&
           a.duration == b.duration && a.size == b.size && a.owner == b.owner;
}

}  // namespace

bool ReceivedVoiceMail::Apply(const VoiceMailInfoList& received, VoiceMailRows& rows,
                              std::vector<VoiceMessage>* dropped) {
    // Where each known message is in the copy, by id.
    std::unordered_map<int32_t, size_t> known;
    known.reserve(messages_.size() + received.size());
    for (size_t i = 0; i < messages_.size(); ++i) {
        known.emplace(messages_[i].msgId, i);
    }
    // The rows change once for the whole list: new rows, new states, rows that go.
    std::vector<VoiceMessage> added;
    std::unordered_map<int64_t, int32_t> states;
    // Ids that name another message now: their rows go, and the new message's row comes.
    std::unordered_set<int64_t> replaced;
    std::vector<VoiceMessage> gone;
    std::unordered_set<int32_t> listed;
    listed.reserve(received.size());
    for (const VoiceMailInfo& info : received) {
        // An id names one message: of a list that names it twice the first is taken, as the
        // rows take it.
        if (!listed.insert(info.msgId).second) {
            continue;
        }
        const auto [at, isNew] = known.try_emplace(info.msgId, messages_.size());
        if (isNew) {
            messages_.push_back(info);
            added.push_back(MessageOf(info));
            continue;
        }
        VoiceMailInfo& own = messages_[at->second];
        if (!SameListing(own, info)) {
            gone.push_back(MessageOf(own));
            replaced.insert(info.msgId);
            own = info;
            added.push_back(MessageOf(info));
        } else if (own.state != info.state) {
            own = info;
            states[info.msgId] = static_cast<int32_t>(info.state);
        }
    }
    bool changed = !added.empty() || !states.empty();
    rows.RemoveRows(replaced);
    rows.AddRows(std::move(added));
    rows.SetRowStates(states);
    // Every listed message is in the copy now: the copy holds more only when some are gone.
    if (messages_.size() != listed.size()) {
        std::unordered_set<int64_t> unlisted;
        std::erase_if(messages_, [&](const VoiceMailInfo& own) {
            if (listed.count(own.msgId) != 0) {
                return false;
            }
            unlisted.insert(own.msgId);
            gone.push_back(MessageOf(own));
            return true;
        });
        rows.RemoveRows(unlisted);
        changed = true;
    }
    if (dropped != nullptr) {
        *dropped = std::move(gone);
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
