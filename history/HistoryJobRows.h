#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "history/CallHistoryEntry.h"
#include "history/MessageHistoryEntry.h"
#include "store/StoreNames.h"

class HistoryTableClearing;

// What the writer's jobs of the history store bring back, and which listed entries have their
// rows: shared by the parts of CHistoryManager (its loads, saves and added entries). GUI thread,
// but for a job's outcome, which the writer's thread fills before the GUI thread reads it.

// What one job of the writer did with the calls or messages (the operator's, or arriving ones)
// it was given: each committed copy's index with its row's id, and why the rest were not.
template <class Entry>
struct RowsWrite {
    static constexpr bool kCalls = std::is_same_v<Entry, CallHistoryEntry>;
    static constexpr int kTable = kCalls ? kTableCalls : kTableMessages;

    // The rows it saved: those written and the repeats', which were on the disk already.
    size_t Saved() const { return committed ? written.size() + repeatedAt.size() : 0; }

    std::vector<Entry> copies;
    std::vector<uint64_t> keys;
    std::vector<std::pair<size_t, uint64_t>> written;
    // The copies whose arrival the file held already (sent again by the exchange).
    std::vector<size_t> repeatedAt;
    std::string failure;
    bool committed = false;
};
using CallWrite = RowsWrite<CallHistoryEntry>;
using MessageWrite = RowsWrite<MessageHistoryEntry>;

// The rows written came after every clear asked for before: none of those reaches them.
void NoteRowsWritten(HistoryTableClearing& clearing, int tableIndex,
                     const std::vector<std::pair<size_t, uint64_t>>& written);

// The largest row id among those written.
uint64_t LastRow(const std::vector<std::pair<size_t, uint64_t>>& written);

// The ids of the entries whose rows are in the file already (an unsaved entry has none yet).
template <typename Entry>
auto ListedIds(const std::vector<std::unique_ptr<Entry>>& entries) {
    std::unordered_set<decltype(Entry::record.id)> ids;
    for (const auto& held : entries) {
        if (held->record.unsaved == 0) {
            ids.insert(held->record.id);
        }
    }
    return ids;
}
