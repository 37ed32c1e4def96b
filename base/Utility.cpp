#include "base/Utility.h"

#include <atomic>
#include <chrono>
#include <random>

namespace Utility {

namespace {

uint64_t Seed() {
    std::random_device device;
    uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    seed ^= static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // Keep numbers positive as signed 64-bit values and leave room for the run's sequence.
    return (seed & 0x3FFFFFFFFFFFFFFFull) | 1;
}

}  // namespace

uint64_t GenerateUniqueNumber() {
    static std::atomic<uint64_t> next{Seed()};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace Utility
