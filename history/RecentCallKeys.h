#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_set>

#include "history/CallHistoryRecord.h"

// The call records the history took most recently, each known by what makes two records one call
// (KeyOf): a record the exchange sends again is recognised at once, where the GUI thread takes it,
// without asking history.db. The newest kKept are known, more than the list shows; an older one
// sent again is found in the file when its row would be written (HistoryRows) and leaves the lists
// then.
//
// One owner thread (the history's).
class RecentCallKeys {
public:
    static constexpr size_t kKept = 8192;

    // The exchange's GUID of the call with its parties, start, duration and type, each with its
    // length in front; empty for a record without a GUID, which is never taken for another.
    static std::string KeyOf(const CallHistoryRecord& record);

    bool Holds(const std::string& key) const { return !key.empty() && keys_.contains(key); }
    // Remembers a key (not an empty one); beyond kKept the oldest is forgotten.
    void Remember(std::string key);

private:
    std::unordered_set<std::string> keys_;
    // The keys in the order they came; the set's nodes, which stay where they are.
    std::deque<const std::string*> order_;
};
