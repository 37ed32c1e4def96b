/*
 * Tracks, by pointer, the history entries not yet committed, and hands the calls to a writer one
 * job at a time. StartCallsJob copies every waiting call and files it in callsUnderWay_ under a
 * fresh key. EndCallsJob maps the rows written back through those keys to the calls still listed,
 * and TakeWrittenCalls then marks those calls saved, gives them their row ids and drops them.
 * Messages skip the job path and go straight to TakeWrittenMessages. ForgetCalls clears a call
 * from both calls_ and callsUnderWay_, which is what lets EndCallsJob pass over it.
 */
#include "store/UnsavedHistory.h"

#include <algorithm>

namespace {

// After a committed save: the written entries leave the waiting list, and an entry still waiting
// whose id a new row took gets one past the largest.
template <class Entry, class SetId>
void TakeWritten(const std::vector<std::pair<Entry*, uint64_t>>& written,
                 std::vector<Entry*>& pending, const SetId& setId,
                 const std::function<uint64_t()>& lastId) {
    for (const auto& [entry, rowId] : written) {
        // unsaved is zeroed first because the erase below picks the entries to drop by that field
        // alone.
        entry->record.unsaved = 0;
        setId(*entry, rowId);
    }
    std::erase_if(pending, [](const Entry* entry) { return entry->record.unsaved == 0; });
    // With nothing left waiting, or nothing written, no id can clash, and lastId is not called.
    if (pending.empty() || written.empty()) {
        return;
    }
    std::unordered_set<uint64_t> rowIds;
    rowIds.reserve(written.size());
    for (const auto& row : written) {
        rowIds.insert(row.second);
    }
    uint64_t last = lastId();
    // Example: rows 6 and 7 are written, a waiting entry holds id 6, and lastId() gives 9. That
    // entry becomes 10, and the next clashing one becomes 11.
    for (Entry* entry : pending) {
        if (rowIds.contains(static_cast<uint64_t>(entry->record.id))) {
            setId(*entry, ++last);
        }
    }
}

}  // namespace

void UnsavedHistory::ForgetCalls(const std::function<bool(const CallHistoryEntry&)>& match) {
    // Removing the call from callsUnderWay_ as well makes EndCallsJob skip its row when the job
    // comes back.
    std::erase_if(callsUnderWay_,
                  [&match](const auto& underWay) { return match(*underWay.second); });
    std::erase_if(calls_, [&match](const CallHistoryEntry* entry) { return match(*entry); });
}

void UnsavedHistory::ForgetMessages(const std::unordered_set<const MessageHistoryEntry*>& entries) {
    std::erase_if(messages_,
                  [&entries](const MessageHistoryEntry* entry) { return entries.contains(entry); });
}

void UnsavedHistory::TakeWrittenCalls(const WrittenCalls& written,
                                      const std::function<uint64_t()>& lastId) {
    TakeWritten(
        written, calls_,
        [](CallHistoryEntry& entry, uint64_t id) { entry.record.id = static_cast<int64_t>(id); },
        lastId);
}

void UnsavedHistory::TakeWrittenMessages(
    const WrittenMessages& written,
    const std::function<void(MessageHistoryEntry&, uint64_t)>& setId,
    const std::function<uint64_t()>& lastId) {
    TakeWritten(written, messages_, setId, lastId);
}

void UnsavedHistory::MoveIdsAbove(
    uint64_t largestRow, uint64_t last,
    const std::function<void(MessageHistoryEntry&, uint64_t)>& moveMessage) {
    for (CallHistoryEntry* entry : calls_) {
        // Example: with largestRow 10 and last 12, call ids 4 and 15 become 13 and 15 (15 is
        // unchanged), and messages then continue numbering from 14.
        if (static_cast<uint64_t>(entry->record.id) <= largestRow) {
            entry->record.id = static_cast<int64_t>(++last);
        }
    }
    for (MessageHistoryEntry* entry : messages_) {
        if (entry->record.id <= largestRow) {
            moveMessage(*entry, ++last);
        }
    }
}

bool UnsavedHistory::StartCallsJob(std::vector<CallHistoryEntry>& copies,
                                   std::vector<uint64_t>& keys) {
    // No call is under way while no job is out: every waiting call goes.
    if (callsJobOut_ || calls_.empty()) {
        return false;
    }
    copies.reserve(calls_.size());
    keys.reserve(calls_.size());
    for (CallHistoryEntry* entry : calls_) {
        // Keys only grow, so a key from a finished job is never reused for another call.
        const uint64_t key = nextWriteKey_++;
        callsUnderWay_.emplace(key, entry);
        // The writer gets copies, so it never touches the entries, which stay in calls_ until
        // TakeWrittenCalls.
        copies.push_back(*entry);
        keys.push_back(key);
    }
    callsJobOut_ = true;
    return true;
}

UnsavedHistory::WrittenCalls UnsavedHistory::EndCallsJob(
    const std::vector<uint64_t>& keys, const std::vector<std::pair<size_t, uint64_t>>& writtenAt) {
    // The calls still listed take their rows' ids; those removed meanwhile have rows the table
    // keeps (a clear queued after them removes those too).
    WrittenCalls written;
    for (const auto& [index, rowId] : writtenAt) {
        // The largest id counts every row written, even one whose call was forgotten, because that
        // row stays in the table.
        largestWrittenCall_ = std::max(largestWrittenCall_, rowId);
        // index is a position in keys, the job's order of copies, so it must be below keys.size().
        const auto held = callsUnderWay_.find(keys[index]);
        if (held != callsUnderWay_.end()) {
            written.emplace_back(held->second, rowId);
        }
    }
    // Every key of the job leaves here, so a call that was not written is no longer under way and
    // goes again in the next job from calls_.
    for (const uint64_t key : keys) {
        callsUnderWay_.erase(key);
    }
    callsJobOut_ = false;
    return written;
}
