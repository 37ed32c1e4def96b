#pragma once

#include <cstdint>

// Why a request failed without an answer.
enum class FailureType : int32_t {
    Timeout = 1,
    ClosedLocally = 2,
    ClosedRemotely = 3,
};

// "Request timeout", "Connection closed locally", "Connection closed remotely"; "Unknown XML RPC"
// for any other value.
const char* FailureText(int32_t type);
