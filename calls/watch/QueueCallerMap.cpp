/*
 * A function-local static list, built on first call and shared by reference.
 */
#include "calls/watch/QueueCallerMap.h"

std::vector<QueueCaller>& GetQueueCallerMap() {
    static std::vector<QueueCaller> callers;
    return callers;
}
