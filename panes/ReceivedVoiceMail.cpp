#include "panes/ReceivedVoiceMail.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "callcontrol/DecodeHtmlEntities.h"
#include "callcontrol/VoiceMessage.h"
#include "lists/VoiceMailRows.h"

namespace {

// Entries of room a shrunk copy may keep beyond twice what it holds.
constexpr size_t kKeptRoom = 1024;

}  // namespace

bool ReceivedVoiceMail::Apply(VoiceMailInfoList received, VoiceMailRows::Rows prepared,
                              VoiceMailRows& rows, VoiceMailRows::Rows* dropped) {
    const bool isPrepared = prepared.size() == received.size();
    const auto rowOf = [&](size_t i) {
        if (isPrepared) {
            return std::move(prepared[i]);
        }
        auto row = std::make_unique<VoiceMailRow>();
        row->message = VoiceMessageOf(received[i]);
        return row;
    };
    // Where each known message is in the copy, by id, and whether this list has named it yet.
    std::unordered_map<int64_t, size_t> known;
    known.reserve(messages_.size() + received.size());
    for (size_t i = 0; i < messages_.size(); ++i) {
        known.emplace(messages_[i].id, i);
    }
    std::vector<char> listed(messages_.size(), 0);
    messages_.reserve(messages_.size() + received.size());
    // The rows change once for the whole list: new rows, new states, rows that go.
    VoiceMailRows::Rows added;
    added.reserve(received.size());
    std::unordered_map<int64_t, int32_t> states;
    // Ids whose rows go: no longer listed, or naming another message now (the new message's row
    // comes in its place).
    std::unordered_set<int64_t> leaving;
    for (size_t i = 0; i < received.size(); ++i) {
        const int64_t id = received[i].msgId;
        const auto [at, isNew] = known.try_emplace(id, messages_.size());
        if (isNew) {
            added.push_back(rowOf(i));
            messages_.push_back(added.back()->message);
            listed.push_back(1);
            continue;
        }
        // An id names one message: of a list that names it twice the first is taken, as the
        // rows take it.
        if (listed[at->second] != 0) {
            continue;
        }
        listed[at->second] = 1;
        VoiceMessage& own = messages_[at->second];
        auto row = rowOf(i);
        if (!SameVoiceMessage(own, row->message)) {
            leaving.insert(id);
            own = row->message;
            added.push_back(std::move(row));
        } else if (own.state != row->message.state) {
            own.state = row->message.state;
            states[id] = own.state;
        }
    }
    // Every message the list names is in the copy now; what else it holds is gone.
    size_t kept = 0;
    for (size_t i = 0; i < messages_.size(); ++i) {
        if (listed[i] != 0) {
            if (kept != i) {
                messages_[kept] = std::move(messages_[i]);
            }
            ++kept;
        } else {
            leaving.insert(messages_[i].id);
        }
    }
    const bool unlisted = kept != messages_.size();
    messages_.resize(kept);
    // A mailbox that was large keeps no room for what it held.
    if (messages_.capacity() > 2 * messages_.size() + kKeptRoom) {
        messages_.shrink_to_fit();
    }
    // What goes is what the rows showed: they are handed on as they were, not read again.
    VoiceMailRows::Rows gone;
    rows.RemoveRows(leaving, &gone);
    const bool changed = !added.empty() || !states.empty() || unlisted;
    // The ids added are new to the rows (those replaced have gone) and each listed once.
    rows.AddMadeRows(std::move(added), VoiceMailRows::Ids::Unique);
    rows.SetRowStates(states);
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
