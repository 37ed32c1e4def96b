#include "history/HistoryLists.h"

#include <algorithm>
#include <memory_resource>
#include <string_view>
#include <utility>

#include "base/StringUtils.h"

namespace {

// Sorts entries stably by a key taken once per entry, descending unless ascending is set. The
// entries before first are in that order already: the rest are sorted and merged among them, so
// that a burst placed into a long list costs the list's length, not a sort of it, and lands where
// a stable sort of the whole list would put it.
template <typename Entry, typename Key, typename KeyOf>
void SortFrom(std::vector<std::unique_ptr<Entry>>& entries, size_t first, bool ascending,
              KeyOf keyOf) {
    if (entries.size() < 2 || first >= entries.size()) {
        return;
    }
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (const auto& entry : entries) {
        keys.push_back(keyOf(*entry));
    }
    auto before = [ascending](const Key& a, const Key& b) { return ascending ? a < b : b < a; };
    // Lists read newest first, or sorted before and grown by newer entries, are mostly in order:
    // a stable sort of a list in order leaves it as it is.
    if (std::is_sorted(keys.begin(), keys.end(), before)) {
        return;
    }
    std::vector<std::pair<Key, std::unique_ptr<Entry>>> keyed;
    keyed.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        keyed.emplace_back(std::move(keys[i]), std::move(entries[i]));
    }
    auto byKey = [&before](const auto& a, const auto& b) { return before(a.first, b.first); };
    const auto middle = keyed.begin() + static_cast<std::ptrdiff_t>(first);
    std::stable_sort(middle, keyed.end(), byKey);
    // Among equal keys the entries before first stay ahead: a stable sort keeps them so.
    std::inplace_merge(keyed.begin(), middle, keyed.end(), byKey);
    for (size_t i = 0; i < keyed.size(); ++i) {
        entries[i] = std::move(keyed[i].second);
    }
}

// Messages are listed in the order they came, as their ids give it, whatever the clock said when
// each was stamped: one stamped while the clock was years ahead stays where it came.
uint64_t MessageArrival(const MessageHistoryEntry& entry) {
    return entry.record.id;
}

// Calls likewise, whatever start the exchange's record gave them: a record dated in the future
// never stays above the calls that came after it. (A call's id changes when its row is written,
// its arrival never.)
uint64_t CallArrival(const CallHistoryEntry& entry) {
    return entry.arrival;
}

template <class Entry>
uint64_t LargestEntryId(const std::vector<std::unique_ptr<Entry>>& entries) {
    uint64_t largest = 0;
    for (const auto& entry : entries) {
        largest = std::max(largest, static_cast<uint64_t>(entry->record.id));
    }
    return largest;
}

// The same message in the list and in the party view (a copy there).
bool SameMessage(const MessageRecord& a, const MessageRecord& b) {
    return a.id == b.id && a.requestId == b.requestId && a.time == b.time &&
           a.direction == b.direction;
}

}  // namespace

bool HistoryLists::InCallFilter(int filter, int callType) {
    switch (filter) {
        case kCallTypes4And5:
            return callType == 4 || callType == 5;
        case kCallTypes1And2:
            return callType == 1 || callType == 2;
        case kCallType3:
            return callType == 3;
        default:
            return true;
    }
}

const std::string& HistoryLists::OtherParty(const MessageRecord& record) {
    return record.direction != 0 ? record.recipient.address : record.sender.address;
}

void HistoryLists::SetCallFilter(int filter) {
    callFilter_ = filter;
    filteredCalls_.clear();
    if (filter == kAllCallTypes) {
        return;
    }
    for (auto& entry : calls_) {
        if (InCallFilter(filter, entry->record.callType)) {
            filteredCalls_.push_back(entry.get());
        }
    }
}

void HistoryLists::RemoveFilteredCalls() {
    filteredCalls_.clear();
    std::erase_if(calls_, [this](const auto& entry) {
        return InCallFilter(callFilter_, entry->record.callType);
    });
}

void HistoryLists::FilterMessagesByParty() {
    partyMessages_.clear();
    if (messageView_ == kAllMessages) {
        return;
    }
    for (const auto& entry : messages_) {
        const MessageRecord& record = entry->record;
        const HistoryParty& other = record.direction != 0 ? record.recipient : record.sender;
        if (other.address == selectedParty_ || other.shortNumber == selectedParty_) {
            partyMessages_.push_back(std::make_unique<MessageHistoryEntry>(record));
        }
    }
}

void HistoryLists::SortCalls(int column, int direction) {
    callSortDirection_ = direction;
    callSortColumn_ = column;
    PlaceCalls(0);
}

void HistoryLists::PlaceCalls(size_t first) {
    const bool ascending = callSortDirection_ != 0;
    switch (callSortColumn_) {
        case 0:
            SortFrom<CallHistoryEntry, std::string>(calls_, first, ascending, [](const auto& e) {
                return StringUtils::Lowered(e.record.caller.storedText);
            });
            break;
        case 1:
            SortFrom<CallHistoryEntry, std::string>(calls_, first, ascending, [](const auto& e) {
                return StringUtils::Lowered(e.record.callee.storedText);
            });
            break;
        case 2:
            SortFrom<CallHistoryEntry, uint64_t>(calls_, first, ascending, CallArrival);
            break;
        case 3:
            SortFrom<CallHistoryEntry, int>(calls_, first, ascending,
                                            [](const auto& e) { return e.record.callType; });
            break;
        case 4:
            SortFrom<CallHistoryEntry, int>(calls_, first, ascending,
                                            [](const auto& e) { return e.record.duration; });
            break;
        default:
            break;
    }
}

bool HistoryLists::TrimCalls() {
    if (calls_.size() <= kListLimit) {
        return false;
    }
    // Ids grow with the rows: the smallest written ones are the oldest calls, and a call whose
    // row is not written yet is never dropped.
    std::vector<int64_t> written;
    written.reserve(calls_.size());
    for (const auto& entry : calls_) {
        if (entry->record.unsaved == 0) {
            written.push_back(entry->record.id);
        }
    }
    const size_t excess = std::min(calls_.size() - kListLimit, written.size());
    if (excess == 0) {
        return false;
    }
    std::nth_element(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(excess - 1),
                     written.end());
    const int64_t newestDropped = written[excess - 1];
    auto dropped = [newestDropped](const CallHistoryEntry& entry) {
        return entry.record.unsaved == 0 && entry.record.id <= newestDropped;
    };
    std::erase_if(filteredCalls_,
                  [&dropped](const CallHistoryEntry* entry) { return dropped(*entry); });
    std::erase_if(calls_, [&dropped](const auto& entry) { return dropped(*entry); });
    return true;
}

void HistoryLists::SortMessages(int column, int direction) {
    messageSortDirection_ = direction;
    messageSortColumn_ = column;
    PlaceMessages(0);
}

void HistoryLists::PlaceMessages(size_t first) {
    const bool ascending = messageSortDirection_ != 0;
    switch (messageSortColumn_) {
        case 0:
            SortFrom<MessageHistoryEntry, std::string>(
                messages_, first, ascending,
                [](const auto& e) { return StringUtils::Lowered(e.record.sender.storedText); });
            break;
        case 1:
            SortFrom<MessageHistoryEntry, std::string>(
                messages_, first, ascending,
                [](const auto& e) { return StringUtils::Lowered(e.record.recipient.storedText); });
            break;
        case 2:
        case 3:
            SortFrom<MessageHistoryEntry, uint64_t>(messages_, first, ascending, MessageArrival);
            break;
        default:
            break;
    }
    RebuildConversations();
}

void HistoryLists::PlacePartyMessages() {
    SortFrom<MessageHistoryEntry, uint64_t>(partyMessages_, 0, messageSortDirection_ != 0,
                                            MessageArrival);
}

bool HistoryLists::AppendMessage(std::unique_ptr<MessageHistoryEntry> entry) {
    bool partyGrew = false;
    if (messageView_ == kPartyMessages && OtherParty(entry->record) == selectedParty_) {
        partyMessages_.push_back(std::make_unique<MessageHistoryEntry>(entry->record));
        partyGrew = true;
    }
    messages_.push_back(std::move(entry));
    return partyGrew;
}

bool HistoryLists::MoveMessageId(MessageRecord& record, uint64_t id) {
    // The party view's copy of this message follows its id.
    for (auto& copy : partyMessages_) {
        MessageRecord& other = copy->record;
        if (SameMessage(other, record)) {
            other.id = id;
            other.unsaved = record.unsaved;
        }
    }
    const bool moved = record.id != id;
    record.id = id;
    return moved;
}

void HistoryLists::ForgetCalls(const std::unordered_set<const CallHistoryEntry*>& entries) {
    std::erase_if(filteredCalls_,
                  [&entries](const CallHistoryEntry* entry) { return entries.contains(entry); });
    std::erase_if(calls_, [&entries](const auto& entry) { return entries.contains(entry.get()); });
}

void HistoryLists::ForgetMessages(const std::unordered_set<const MessageHistoryEntry*>& entries) {
    for (const MessageHistoryEntry* entry : entries) {
        const MessageRecord& record = entry->record;
        std::erase_if(partyMessages_,
                      [&record](const auto& copy) { return SameMessage(copy->record, record); });
    }
    std::erase_if(messages_,
                  [&entries](const auto& entry) { return entries.contains(entry.get()); });
}

std::unique_ptr<MessageHistoryEntry> HistoryLists::RemoveMessage(uint64_t id) {
    std::unique_ptr<MessageHistoryEntry> removed;
    auto found = std::find_if(messages_.begin(), messages_.end(),
                              [id](const auto& e) { return e->record.id == id; });
    if (found != messages_.end()) {
        removed = std::move(*found);
        messages_.erase(found);
    }
    auto copy = std::find_if(partyMessages_.begin(), partyMessages_.end(),
                             [id](const auto& e) { return e->record.id == id; });
    if (copy != partyMessages_.end()) {
        partyMessages_.erase(copy);
    }
    conversations_.clear();
    if (!messages_.empty()) {
        PlaceMessages(0);
    }
    return removed;
}

void HistoryLists::ClearMessages() {
    conversations_.clear();
    partyMessages_.clear();
    messages_.clear();
}

uint64_t HistoryLists::LargestCallId() const {
    return LargestEntryId(calls_);
}

uint64_t HistoryLists::LargestMessageId() const {
    return std::max(LargestEntryId(messages_), LargestEntryId(partyMessages_));
}

void HistoryLists::RebuildConversations() {
    conversations_.clear();
    // One block for all the set's nodes, given back at once.
    std::pmr::monotonic_buffer_resource nodes;
    std::pmr::unordered_set<std::string_view> seen(&nodes);
    seen.reserve(messages_.size());
    for (auto& entry : messages_) {
        if (seen.insert(OtherParty(entry->record)).second) {
            conversations_.push_back(entry.get());
        }
    }
}
