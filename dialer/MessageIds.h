#pragma once

#include <cstdint>

class CHistoryManager;

// The ids of new instant-message records come from the message history: the largest id it has
// stored or listed is the last one given, and a new record, sent or received, takes the next.
// GUI thread.

// The largest id of a stored or listed message.
uint64_t LastMessageId(const CHistoryManager& history);

// The id for a new record: one more than the last.
uint64_t NewMessageId(const CHistoryManager& history);
