#include "dialer/MessageIds.h"

#include "store/CHistoryManager.h"

uint64_t LastMessageId() {
    return CHistoryManager::highestMessageId;
}

uint64_t NewMessageId() {
    return ++CHistoryManager::highestMessageId;
}
