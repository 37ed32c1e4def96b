/*
 * Builds one key per call record and keeps the newest keys in a hash set, with a queue of pointers
 * to the set's elements (which rehashing does not move) giving the order in which to forget them.
 */
#include "history/RecentCallKeys.h"

#include <utility>

#include "history/HistoryLists.h"

static_assert(RecentCallKeys::kKept > HistoryLists::kListLimit,
              "every call the list shows is known by its key");

std::string RecentCallKeys::KeyOf(const CallHistoryRecord& record) {
    if (record.callGuid.empty()) {
        return std::string();
    }
    std::string key;
    for (const std::string& text :
         {record.callGuid, record.caller.storedText, record.callee.storedText,
          std::to_string(record.startTime), std::to_string(record.duration),
          std::to_string(record.callType)}) {
        // A length before each part keeps the parts apart: "a" then "bc" gives "1:a2:bc", while
        // "ab" then "c" gives "2:ab1:c".
        key += std::to_string(text.size());
        key += ':';
        key += text;
    }
    return key;
}

void RecentCallKeys::Remember(std::string key) {
    if (key.empty()) {
        return;
    }
    const auto [at, added] = keys_.insert(std::move(key));
    // A key already held keeps its old place in the order.
    if (!added) {
        return;
    }
    order_.push_back(&*at);
    if (order_.size() > kKept) {
        keys_.erase(*order_.front());
        order_.pop_front();
    }
}
