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

// The process-wide list of a queue's callers, shared with the queue pop-up; GUI thread only.
std::vector<QueueCaller>& GetQueueCallerMap();
