#pragma once

#include <cstdint>

// The ids of new instant-message records: one process-wide counter that the history store
// raises to the largest id it has (at load, and after it writes new rows), and that every new
// record, sent or received, takes the next value of. GUI thread.

// The largest id given out or stored so far.
uint64_t LastMessageId();

// Advances the counter by one and returns the new id.
uint64_t NewMessageId();
