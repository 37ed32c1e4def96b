#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>
#include <utility>

#include "contacts/CContactStore.h"
#include "platform/HeadlessLoop.h"

// The GUI thread's loop as the contact store sees it: its WM_CONTACTS_LOADED thread messages.
class GuiThread {
public:
    GuiThread() {
        loop.SetThreadMessageHandler([this](Message& message) {
            if (message.code == WM_CONTACTS_LOADED) {
                posted_.emplace_back(message.wParam, message.lParam);
            }
        });
    }
    LoopHandle Handle() const { return loop.Handle(); }

    // Serves the loop until the next message arrives, up to a generous bound.
    bool Next(std::pair<uint64_t, int64_t>& message) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            loop.RunPending();
            if (!posted_.empty()) {
                message = posted_.front();
                posted_.pop_front();
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    HeadlessLoop loop;

private:
    std::deque<std::pair<uint64_t, int64_t>> posted_;
};
