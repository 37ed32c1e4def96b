#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

// A manual- or auto-reset event. Events are shared: a late Set from a thread that still holds
// its reference can never reach a destroyed object.
class Event {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    static std::shared_ptr<Event> Create(bool manualReset, bool initiallySet = false);

    Event(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until the event is set or the time-out (milliseconds, kInfinite for none) passes;
    // returns true when it was set. An auto-reset event is reset by the wait that sees it.
    bool Wait(uint32_t timeoutMs = kInfinite);

private:
    const bool manual_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool set_;
};
