#pragma once

#include <cstdint>
#include <list>

// The active call (the one the dialer's actions apply to; 0 none) and the calls that can become
// it, oldest first. The GUI thread only.
class ActiveCallList {
public:
    uint64_t Current() const { return activeCall_; }
    bool IsCurrent(uint64_t callId) const { return activeCall_ == callId; }
    const std::list<uint64_t>& Ids() const { return activeCalls_; }

    void SetCurrent(uint64_t callId) { activeCall_ = callId; }
    // The current call ended: none is active until another one is chosen.
    void ForgetCurrent() { activeCall_ = 0; }
    // The newest call that can become active; 0 when there is none.
    uint64_t Newest() const { return activeCalls_.empty() ? 0 : activeCalls_.back(); }
    // Adds the call as the newest, unless it already is.
    void Add(uint64_t callId);
    // False when the call was not in the list.
    bool Remove(uint64_t callId);
    // No calls at all: neither an active one nor candidates.
    void Clear();

private:
    uint64_t activeCall_ = 0;
    std::list<uint64_t> activeCalls_;
};
