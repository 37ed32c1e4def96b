#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>

#include "contacts/CContactStore.h"
#include "platform/HeadlessLoop.h"

// The GUI thread's loop as the contact store sees it: the WM_CONTACTS_LOADED thread messages, in
// the order they were delivered on this (the test's) thread. Between passes it sleeps until the
// loader's post comes, never on a fixed interval.
class ContactsGuiThread {
public:
    using Posted = std::pair<uint64_t, int64_t>;

    ContactsGuiThread() {
        loop.SetThreadMessageHandler([this](Message& message) {
            if (message.code == WM_CONTACTS_LOADED) {
                posted_.emplace_back(message.wParam, message.lParam);
            }
        });
    }

    LoopHandle Handle() const { return loop.Handle(); }

    // Serves the loop until the next message arrives, within bound (a bound only a hang
    // reaches, or none for a look at what is there now).
    bool Next(Posted& message, std::chrono::milliseconds bound = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            loop.RunPending();
            if (!posted_.empty()) {
                message = posted_.front();
                posted_.pop_front();
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline || !loop.WaitForWork(deadline)) {
                return false;
            }
        }
    }
    bool TryNext(Posted& message) { return Next(message, std::chrono::milliseconds(0)); }

    HeadlessLoop loop;

private:
    std::deque<Posted> posted_;
};
