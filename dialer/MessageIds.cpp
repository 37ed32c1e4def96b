/*
 * Gives new instant-message record ids from the history's largest stored id.
 */
#include "dialer/MessageIds.h"

#include "store/CHistoryManager.h"

uint64_t LastMessageId(const CHistoryManager& history) {
    return history.LastMessageId();
}

uint64_t NewMessageId(const CHistoryManager& history) {
    return history.LastMessageId() + 1;
}
