#pragma once

#include <cstdint>

namespace Utility {

// A 64-bit number never returned before in this process. The sequence starts from a random
// seed, so numbers of one run are unlikely to repeat those of an earlier run. Thread-safe.
uint64_t GenerateUniqueNumber();

}  // namespace Utility
