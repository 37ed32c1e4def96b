#pragma once

#include <cstdint>
#include <string>

// A code with its text: a failed request (failure type or fault code) or a park result with the
// extension the call was parked at.
struct CodeTextEvent {
    int32_t code = 0;
    std::string text;
};
