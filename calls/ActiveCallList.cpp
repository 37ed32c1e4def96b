/*
 * Keeps the active call id beside a list of candidate ids, newest at the back.
 */
#include "calls/ActiveCallList.h"

#include <algorithm>

void ActiveCallList::Add(uint64_t callId) {
    // Only the newest is compared, so an id listed further back is added again.
    if (!activeCalls_.empty() && activeCalls_.back() == callId) {
        return;
    }
    activeCalls_.push_back(callId);
}

bool ActiveCallList::Remove(uint64_t callId) {
    // Only the first match is erased.
    auto it = std::find(activeCalls_.begin(), activeCalls_.end(), callId);
    if (it == activeCalls_.end()) {
        return false;
    }
    activeCalls_.erase(it);
    return true;
}

void ActiveCallList::Clear() {
    activeCall_ = 0;
    activeCalls_.clear();
}
