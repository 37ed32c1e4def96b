// The meeting point of a waiting caller and the network thread.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "link/RequestWaiter.h"
#include "platform/ManualClock.h"

namespace {

TEST(RequestWaiterTest, AnAnswerAfterTheCallerGaveUpChangesNothing) {
    ManualClock clock;
    auto waiter = RequestWaiter::Create(clock);
    std::atomic<bool> gaveUp{false};
    std::thread caller([&] {
        EXPECT_FALSE(waiter->Wait(5000));
        gaveUp = true;
    });
    // The caller's wait ends only when its clock passes the time-out.
    while (!gaveUp) {
        clock.Advance(std::chrono::seconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    caller.join();
    bool stored = false;
    EXPECT_FALSE(waiter->Complete([&](RequestResults& results) {
        stored = true;
        results.first = "late";
    }));
    EXPECT_FALSE(stored);
    EXPECT_TRUE(waiter->Results().first.empty());
    EXPECT_FALSE(waiter->IsReleased());
}

TEST(RequestWaiterTest, AReleaseBeforeTheWaitIsSeenAndHappensOnce) {
    ManualClock clock;
    auto waiter = RequestWaiter::Create(clock);
    EXPECT_TRUE(waiter->Complete([](RequestResults& results) {
        results.answered = true;
        results.first = "OK";
    }));
    EXPECT_FALSE(waiter->Complete([](RequestResults& results) { results.first = "again"; }));
    EXPECT_TRUE(waiter->Wait(0));
    EXPECT_TRUE(waiter->Results().answered);
    EXPECT_EQ(waiter->Results().first, "OK");
}

}  // namespace

// The wait counts from when the request was made: a caller that reaches its wait late (its thread
// held up after queueing) gives up when the request's time is over, not a whole wait later.
TEST(RequestWaiterTest, TheWaitCountsFromWhenTheWaiterWasMade) {
    ManualClock clock;
    auto waiter = RequestWaiter::Create(clock);
    clock.Advance(std::chrono::milliseconds(4999));
    std::atomic<bool> gaveUp{false};
    std::thread caller([&] {
        EXPECT_FALSE(waiter->Wait(5000));
        gaveUp = true;
    });
    // One millisecond was left: a single step ends the wait. A wait restarted from the caller's
    // arrival would need 5,000 more, and the bounded real wait below would run out.
    clock.Advance(std::chrono::milliseconds(1));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!gaveUp && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(gaveUp) << "the caller still waits after its request's time is over";
    // Releases a caller held by a fault, so that the test fails instead of hanging.
    while (!gaveUp) {
        clock.Advance(std::chrono::seconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    caller.join();
    EXPECT_FALSE(waiter->Wait(5000));
}
