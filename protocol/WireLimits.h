#pragma once

#include <cstdint>

// Bounds for the numbers the exchange sends as signed integers. A size or count outside them is
// never used: a file of that size would be waited for and written without end, and a negative
// count is no count.

// The largest file the link transfers (the voice-mail messages, the speed-dial and presence-status
// files and the ring-back sound are all far smaller).
constexpr int32_t kMaxTransferSize = 256 * 1024 * 1024;

inline bool IsValidTransferSize(int64_t size) {
    return size >= 0 && size <= kMaxTransferSize;
}

inline bool IsValidCount(int64_t count) {
    return count >= 0 && count <= INT32_MAX;
}
