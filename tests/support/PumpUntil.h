#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace test_support {

// Serves a headless loop until the condition holds, looking again every few milliseconds; false
// when it did not hold within timeoutMs, a bound only a hang reaches.
template <class Loop>
bool PumpUntil(Loop& loop, const std::function<bool()>& condition, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        loop.RunUntilIdle();
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace test_support
