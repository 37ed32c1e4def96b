/*
 * Keeps two books, one for calls and one for messages, of list entries whose rows await a commit.
 * StartJob hands the writer copies of every waiting entry under fresh keys and marks that book's
 * job out. EndCallsJob or EndMessagesJob maps the rows back through those keys to the entries
 * still held and closes the job. TakeWrittenCalls or TakeWrittenMessages then marks those entries
 * saved and drops them from waiting. Entries stay in waiting while their job is under way, so
 * Count includes them.
 */
#include "history/UnsavedHistory.h"

#include <algorithm>

namespace {

// After a committed save: the written entries leave the waiting list, and an entry still waiting
// whose id a new row took gets one past the largest.
template <class Entry, class SetId>
void TakeWritten(const std::vector<std::pair<Entry*, uint64_t>>& written,
                 std::vector<Entry*>& pending, const SetId& setId,
                 const std::function<uint64_t()>& lastId) {
    // Each written entry is marked saved first; the erase below is what removes it from pending.
    for (const auto& [entry, rowId] : written) {
        entry->record.unsaved = 0;
        setId(*entry, rowId);
    }
    // Removes every entry marked saved, not only those in written.
    std::erase_if(pending, [](const Entry* entry) { return entry->record.unsaved == 0; });
    if (pending.empty() || written.empty()) {
        return;
    }
    std::unordered_set<uint64_t> rowIds;
    rowIds.reserve(written.size());
    for (const auto& row : written) {
        rowIds.insert(row.second);
    }
    // Asked once, after the written entries took their row ids, and each clash counts up from it:
    // with rows 41 and 42 written, a waiting entry holding 42 and an answer of 50, that entry
    // becomes 51.
    uint64_t last = lastId();
    for (Entry* entry : pending) {
        if (rowIds.contains(static_cast<uint64_t>(entry->record.id))) {
            setId(*entry, ++last);
        }
    }
}

// A call entry is copied as it is.
CallHistoryEntry CopyOf(const CallHistoryEntry& entry) {
    return entry;
}

// A message's layouts are the views' and stay with them.
MessageHistoryEntry CopyOf(const MessageHistoryEntry& entry) {
    return MessageHistoryEntry(entry.record);
}

}  // namespace

template <class Entry>
bool UnsavedHistory::Book<Entry>::Start(std::vector<Entry>& copies, std::vector<uint64_t>& keys) {
    // Nothing is under way while no job is out: every waiting entry goes.
    if (out || waiting.empty()) {
        return false;
    }
    // The entries are copied, not moved: they stay in waiting, and count as unsaved, until a take
    // of written rows drops them.
    copies.reserve(waiting.size());
    keys.reserve(waiting.size());
    for (Entry* entry : waiting) {
        // Keys only count up within a book, so a row that comes back for an ended job cannot match
        // a newer entry.
        const uint64_t key = nextKey++;
        underWay.emplace(key, entry);
        copies.push_back(CopyOf(*entry));
        keys.push_back(key);
    }
    out = true;
    return true;
}

template <class Entry>
UnsavedHistory::Written<Entry> UnsavedHistory::Book<Entry>::End(const std::vector<uint64_t>& keys,
                                                                const WrittenAt& writtenAt,
                                                                std::vector<uint64_t>* gone,
                                                                std::vector<size_t>* at) {
    Written<Entry> written;
    // Each index points into keys, so it must be below keys.size(). A key not found belongs to an
    // entry forgotten meanwhile, and its row id goes to gone when the caller asked for it.
    for (const auto& [index, rowId] : writtenAt) {
        const auto held = underWay.find(keys[index]);
        if (held != underWay.end()) {
            written.emplace_back(held->second, rowId);
            if (at != nullptr) {
                at->push_back(index);
            }
        } else if (gone != nullptr) {
            gone->push_back(rowId);
        }
    }
    // Every key of the job leaves, written or not: an entry that got no row is still in waiting
    // and goes with the next job.
    for (const uint64_t key : keys) {
        underWay.erase(key);
    }
    out = false;
    return written;
}

template <class Entry>
void UnsavedHistory::Book<Entry>::Forget(const std::function<bool(const Entry*)>& match) {
    // An entry leaves both places, so a row that comes back for it is found nowhere in End and is
    // counted as gone.
    std::erase_if(underWay, [&match](const auto& held) { return match(held.second); });
    std::erase_if(waiting, [&match](const Entry* entry) { return match(entry); });
}

void UnsavedHistory::ForgetCalls(const std::function<bool(const CallHistoryEntry&)>& match) {
    calls_.Forget([&match](const CallHistoryEntry* entry) { return match(*entry); });
}

void UnsavedHistory::ForgetMessages(const std::unordered_set<const MessageHistoryEntry*>& entries) {
    messages_.Forget(
        [&entries](const MessageHistoryEntry* entry) { return entries.contains(entry); });
}

namespace {

template <class Entry>
size_t WriteEntriesAgain(const std::vector<std::unique_ptr<Entry>>& entries,
                         std::vector<Entry*>& waiting,
                         const std::function<bool(const Entry&)>& lost) {
    std::vector<Entry*> written;
    for (const auto& entry : entries) {
        // An empty lost, as WriteAgain passes, picks every saved entry.
        if (entry->record.unsaved == 0 && (!lost || lost(*entry))) {
            written.push_back(entry.get());
        }
    }
    // Sorted by id, so the entries are written again in the order of their old rows.
    std::sort(written.begin(), written.end(),
              [](const Entry* a, const Entry* b) { return a->record.id < b->record.id; });
    for (Entry* entry : written) {
        entry->record.unsaved = 1;
    }
    // Put ahead of the entries already waiting, so their rows come first in the next job.
    waiting.insert(waiting.begin(), written.begin(), written.end());
    return written.size();
}

}  // namespace

void UnsavedHistory::WriteAgain(const std::vector<std::unique_ptr<CallHistoryEntry>>& calls,
                                const std::vector<std::unique_ptr<MessageHistoryEntry>>& messages) {
    WriteEntriesAgain<CallHistoryEntry>(calls, calls_.waiting, nullptr);
    WriteEntriesAgain<MessageHistoryEntry>(messages, messages_.waiting, nullptr);
}

std::pair<size_t, size_t> UnsavedHistory::WriteAgainWhere(
    const std::vector<std::unique_ptr<CallHistoryEntry>>& calls,
    const std::vector<std::unique_ptr<MessageHistoryEntry>>& messages,
    const std::function<bool(const CallHistoryEntry&)>& callLost,
    const std::function<bool(const MessageHistoryEntry&)>& messageLost) {
    return {WriteEntriesAgain(calls, calls_.waiting, callLost),
            WriteEntriesAgain(messages, messages_.waiting, messageLost)};
}

void UnsavedHistory::ForgetMessages() {
    messages_.Forget([](const MessageHistoryEntry*) { return true; });
}

void UnsavedHistory::TakeWrittenCalls(const WrittenCalls& written,
                                      const std::function<uint64_t()>& lastId) {
    TakeWritten(
        written, calls_.waiting,
        [](CallHistoryEntry& entry, uint64_t id) { entry.record.id = static_cast<int64_t>(id); },
        lastId);
}

void UnsavedHistory::TakeWrittenMessages(
    const WrittenMessages& written,
    const std::function<void(MessageHistoryEntry&, uint64_t)>& setId,
    const std::function<uint64_t()>& lastId) {
    TakeWritten(written, messages_.waiting, setId, lastId);
}

void UnsavedHistory::MoveIdsAbove(
    uint64_t largestRow, uint64_t last,
    const std::function<void(MessageHistoryEntry&, uint64_t)>& moveMessage) {
    // Waiting calls are renumbered first, then messages, each counting up from last: with
    // largestRow 100 and last 120, calls holding 99 and 130 end up with 121 and 130.
    for (CallHistoryEntry* entry : calls_.waiting) {
        if (static_cast<uint64_t>(entry->record.id) <= largestRow) {
            entry->record.id = static_cast<int64_t>(++last);
        }
    }
    for (MessageHistoryEntry* entry : messages_.waiting) {
        if (entry->record.id <= largestRow) {
            moveMessage(*entry, ++last);
        }
    }
}

bool UnsavedHistory::StartJob(std::vector<CallHistoryEntry>& copies, std::vector<uint64_t>& keys) {
    return calls_.Start(copies, keys);
}

bool UnsavedHistory::StartJob(std::vector<MessageHistoryEntry>& copies,
                              std::vector<uint64_t>& keys) {
    return messages_.Start(copies, keys);
}

UnsavedHistory::WrittenCalls UnsavedHistory::EndCallsJob(const std::vector<uint64_t>& keys,
                                                         const WrittenAt& writtenAt) {
    // Calls removed meanwhile (a clear) have rows the table keeps until the clear queued after
    // them reaches them.
    return calls_.End(keys, writtenAt, nullptr, nullptr);
}

UnsavedHistory::WrittenMessages UnsavedHistory::EndMessagesJob(const std::vector<uint64_t>& keys,
                                                               const WrittenAt& writtenAt,
                                                               std::vector<uint64_t>& gone,
                                                               std::vector<size_t>& at) {
    return messages_.End(keys, writtenAt, &gone, &at);
}
