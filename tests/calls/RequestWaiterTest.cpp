// The meeting point of a waiting caller and the network thread.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "calls/RequestWaiter.h"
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
