#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One caller a watched queue is talking to.
struct QueueCaller {
    std::string remoteParty;
    std::string displayName;
    int64_t talkStart = 0;
};

// The callers a watched queue is talking to, in the order of its calls: filled from the queue's
// phone for the queue pop-up by the card list that owns the pop-up. GUI thread only.
using QueueCallerMap = std::vector<QueueCaller>;
