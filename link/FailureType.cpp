/*
 * Turns a numeric failure code into fixed display text; any value other than the three FailureType
 * members gets the generic fallback text.
 */
#include "link/FailureType.h"

const char* FailureText(int32_t type) {
    switch (static_cast<FailureType>(type)) {
        case FailureType::Timeout:
            return "Request timeout";
        case FailureType::ClosedLocally:
            return "Connection closed locally";
        case FailureType::ClosedRemotely:
            return "Connection closed remotely";
        default:
            return "Unknown XML RPC";
    }
}
