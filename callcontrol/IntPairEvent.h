#pragma once

#include <cstdint>

// Two numbers of a notification, in the order the message that carries it names them.
struct IntPairEvent {
    int32_t first = 0;
    int32_t second = 0;
};
