/*
 * Tests QtMessageLoop, the Qt-backed message loop. Messages posted from another thread arrive in
 * order on the GUI thread. Payloads of messages never delivered are freed exactly once. A send
 * from a worker fails at once while the GUI thread is waiting. Numbered timers fire through Qt,
 * both on real time and on a manual clock. Delivery happens only while QtTestApp::ProcessUntil or
 * QCoreApplication::processEvents runs Qt's events.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "platform/qt/QtMessageLoop.h"
#include "support/qt/QtTestApp.h"

namespace {

using namespace std::chrono_literals;

// A record whose live instances are counted, so a payload freed twice or never shows.
struct Counted {
    static std::atomic<int>& Live() {
        static std::atomic<int> live{0};
        return live;
    }
    explicit Counted(int v) : value(v) { ++Live(); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --Live(); }
    int value;
};

// A message code of this test's own.
constexpr MessageCode kValue = WM_APP + 1;

TEST(QtMessageLoop, PostsFromAnotherThreadArriveInOrderOnTheGuiThread) {
    QtMessageLoop loop;
    std::vector<int> seen;
    bool wrongThread = false;
    MessageTarget target(loop, [&](Message& m) -> int64_t {
        wrongThread |= !loop.IsLoopThread();
        if (auto* value = m.payload.Get<Counted>()) {
            seen.push_back(value->value);
        }
        return 0;
    });
    const TargetHandle handle = target.Handle();
    constexpr int kCount = 500;
    // The thread is joined before events are processed, so all 500 posts are queued before any is
    // delivered.
    std::thread network([&] {
        for (int i = 0; i < kCount; ++i) {
            handle.Post(kValue, Payload(), Payload::Make<Counted>(i));
        }
    });
    network.join();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return seen.size() == kCount; }));
    EXPECT_FALSE(wrongThread);
    for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(i, seen[i]);
    }
    // Each delivered payload has been freed.
    EXPECT_EQ(0, Counted::Live());
}

TEST(QtMessageLoop, PayloadNeverDeliveredIsFreedOnce) {
    {
        QtMessageLoop loop;
        auto target = std::make_unique<MessageTarget>(loop, [](Message&) -> int64_t { return 0; });
        const TargetHandle handle = target->Handle();
        std::thread network([&] {
            for (int i = 0; i < 10; ++i) {
                handle.Post(kValue, Payload(), Payload::Make<Counted>(i));
            }
        });
        network.join();
        // All ten payloads are still held in the queue.
        EXPECT_EQ(10, Counted::Live());
        // The target ends with its messages still queued: they go with it.
        target.reset();
        EXPECT_EQ(0, Counted::Live());
        // A post through the handle of a destroyed target returns false and frees its payload at
        // once.
        EXPECT_FALSE(handle.Post(kValue, Payload(), Payload::Make<Counted>(99)));
        EXPECT_EQ(0, Counted::Live());

        // Queued for a live target when the loop itself ends.
        MessageTarget other(loop, [](Message&) -> int64_t { return 0; });
        other.Handle().Post(kValue, Payload(), Payload::Make<Counted>(1));
        EXPECT_EQ(1, Counted::Live());
    }
    // Ending the loop frees the payload still queued for the live target.
    EXPECT_EQ(0, Counted::Live());
    // The wake-ups queued for the ended loop are dropped with it.
    QCoreApplication::processEvents();
}

TEST(QtMessageLoop, SendIntoAWaitingGuiThreadFailsAtOnce) {
    QtMessageLoop loop;
    MessageTarget target(loop, [](Message&) -> int64_t { return 7; });
    const TargetHandle handle = target.Handle();

    // Served by Qt's loop, a send from another thread gets the handler's result.
    std::optional<int64_t> served;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        // The send blocks until the GUI thread, running in ProcessUntil, has run the handler,
        // which returns 7.
        served = handle.Send(Message(kValue));
        done = true;
    });
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return done.load(); }));
    sender.join();
    EXPECT_EQ(std::optional<int64_t>(7), served);

    // The GUI thread waits for a thread that sends to it (joining a worker): the send fails at
    // once instead of both waiting for ever.
    std::optional<int64_t> refused = 1;
    {
        // While the refusal is in scope, sends to this loop from other threads fail at once
        // instead of waiting, so join cannot hang.
        MessageLoop::SendRefusal refusal(loop);
        std::thread worker([&] { refused = handle.Send(Message(kValue)); });
        worker.join();
    }
    EXPECT_FALSE(refused.has_value());
}

TEST(QtMessageLoop, NumberedTimersFireThroughQt) {
    QtMessageLoop loop;
    std::vector<uint64_t> fired;
    MessageTarget target(loop, [&](Message& m) -> int64_t {
        if (m.code == WM_TIMER) {
            fired.push_back(m.wParam);
        }
        return 0;
    });
    ASSERT_TRUE(target.SetTimer(4, 5ms, TimerMode::Once));
    ASSERT_TRUE(target.SetTimer(5, 1ms));
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
        // The 1 ms repeating timer fires again and again, while the once-timer must fire exactly
        // once.
        return std::count(fired.begin(), fired.end(), 5u) >= 3 &&
               std::count(fired.begin(), fired.end(), 4u) == 1;
    }));
    target.KillTimer(5);
    EXPECT_EQ(1, std::count(fired.begin(), fired.end(), 4u));
}

TEST(QtMessageLoop, TimersOnAManualClockFireWhenTheClockMoves) {
    ManualClock clock;
    QtMessageLoop loop(clock);
    int fired = 0;
    MessageTarget target(loop, [&](Message& m) -> int64_t {
        fired += m.code == WM_TIMER;
        return 0;
    });
    target.SetTimer(4, 30000ms, TimerMode::Once);
    clock.Advance(29999ms);
    // At 29999 ms the timer is not yet due, so processing events must not fire it.
    QCoreApplication::processEvents();
    EXPECT_EQ(0, fired);
    clock.Advance(1ms);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return fired == 1; }));
}

}  // namespace
