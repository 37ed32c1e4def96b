#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// A record whose live instances are counted, so a test can tell that every payload was freed
// exactly once (the sanitizer build reports a second free, the count a missing one).
struct Tracked {
    static std::atomic<int>& Live() {
        static std::atomic<int> live{0};
        return live;
    }
    explicit Tracked(int v = 0) : value(v) { ++Live(); }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { --Live(); }
    int value;
};

// Waits for a condition with a generous bound; true when it came.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
