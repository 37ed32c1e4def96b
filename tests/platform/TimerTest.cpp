/*
 * Tests numbered timers, timed events and the manual clock's calendar, mostly without real
 * waiting. Each test drives a ManualClock by hand: Advance moves time, and RunPending on a
 * HeadlessLoop then delivers the WM_TIMER messages now due to the MessageTarget handlers.
 * TimerTarget records which timer ids each target saw. The LoopThread tests check that a loop
 * sleeping on its own thread wakes when the manual clock advances, and that it also fires on the
 * default clock. TimedEvent waits are timed on the clock they were given, so advancing that clock
 * ends a wait that nobody answered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "Support.h"
#include "platform/HeadlessLoop.h"
#include "platform/LoopThread.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "platform/TimedEvent.h"

using namespace std::chrono_literals;

namespace {

// A target that records its timer expiries and, like the console's handlers, kills the timers
// it is told to before acting, which turns a repeating timer into a one-shot.
struct TimerTarget {
    // The members are built in declaration order, so both vectors exist before target and its
    // handler do, and target is destroyed before them.
    TimerTarget(MessageLoop& loop, std::vector<uint32_t> killOnExpiry = {})
        : killOnExpiry(std::move(killOnExpiry)), target(loop, [this](Message& m) {
              if (m.code == WM_TIMER) {
                  const auto id = static_cast<uint32_t>(m.wParam);
                  if (std::find(this->killOnExpiry.begin(), this->killOnExpiry.end(), id) !=
                      this->killOnExpiry.end()) {
                      // The kill comes before the id is recorded, so a listed repeating timer is
                      // recorded once and then never again, as in the case that lists 7.
                      target.KillTimer(id);
                  }
                  fired.push_back(id);
              }
              return 0;
          }) {}

    // Returns the recorded ids and clears them, so each Advance step compares only the expiries
    // that came after the previous step.
    std::vector<uint32_t> Take() { return std::exchange(fired, {}); }

    std::vector<uint32_t> killOnExpiry;
    std::vector<uint32_t> fired;
    MessageTarget target;
};

}  // namespace

TEST(TimerTest, NumberedTimersOnAManualClock) {
    enum class Op { Set, SetOnce, Kill, Advance };
    struct Step {
        Op op;
        uint32_t id;                   // Set, SetOnce, Kill
        std::chrono::milliseconds ms;  // Set, SetOnce: interval; Advance: step
        std::vector<uint32_t> fired;   // Advance: expiries seen afterwards, in order
    };
    struct Case {
        const char* name;
        std::vector<uint32_t> killOnExpiry;
        std::vector<Step> steps;
    };
    // Worked example for the repeating case: id 5 is due at 100 ms. Advancing to 60100 ms yields a
    // single expiry, not 600. The next one is due 100 ms after that pass, so 60199 ms yields
    // nothing and 60200 ms fires. In the restart case, the second set at 30000 ms moves the
    // deadline to 90000 ms.
    const Case cases[] = {
        {"a 30 s one-shot fires once, at 30 s",
         {},
         {{Op::SetOnce, 4, 30000ms, {}},
          {Op::Advance, 0, 29999ms, {}},
          {Op::Advance, 0, 1ms, {4}},
          {Op::Advance, 0, 60000ms, {}}}},
        {"a repeating timer fires once for a late pass, then per interval",
         {},
         {{Op::Set, 5, 100ms, {}},
          {Op::Advance, 0, 100ms, {5}},
          {Op::Advance, 0, 60000ms, {5}},
          {Op::Advance, 0, 99ms, {}},
          {Op::Advance, 0, 1ms, {5}}}},
        {"setting a running timer again restarts it",
         {},
         {{Op::SetOnce, 1, 60000ms, {}},
          {Op::Advance, 0, 30000ms, {}},
          {Op::SetOnce, 1, 60000ms, {}},
          {Op::Advance, 0, 30000ms, {}},
          {Op::Advance, 0, 30000ms, {1}}}},
        {"a killed timer never fires",
         {},
         {{Op::Set, 2, 1000ms, {}},
          {Op::Advance, 0, 500ms, {}},
          {Op::Kill, 2, 0ms, {}},
          {Op::Advance, 0, 5000ms, {}}}},
        {"a handler that kills its timer first acts once",
         {7},
         {{Op::Set, 7, 3000ms, {}}, {Op::Advance, 0, 3000ms, {7}}, {Op::Advance, 0, 3000ms, {}}}},
        {"due timers fire in deadline order",
         {},
         {{Op::SetOnce, 1, 300ms, {}},
          {Op::SetOnce, 2, 100ms, {}},
          {Op::SetOnce, 3, 200ms, {}},
          {Op::Advance, 0, 1000ms, {2, 3, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh clock, loop and target for each case, so no timer carries over from an earlier
        // case.
        ManualClock clock;
        HeadlessLoop loop(clock);
        TimerTarget timers(loop, c.killOnExpiry);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            switch (step.op) {
                case Op::Set:
                    ASSERT_TRUE(timers.target.SetTimer(step.id, step.ms));
                    break;
                case Op::SetOnce:
                    ASSERT_TRUE(timers.target.SetTimer(step.id, step.ms, TimerMode::Once));
                    break;
                case Op::Kill:
                    EXPECT_TRUE(timers.target.KillTimer(step.id));
                    // A second kill of the same id must report false, because the timer is already
                    // gone.
                    EXPECT_FALSE(timers.target.KillTimer(step.id));
                    break;
                case Op::Advance:
                    // Advance only moves time; nothing fires until RunPending delivers what is now
                    // due.
                    clock.Advance(step.ms);
                    loop.RunPending();
                    EXPECT_EQ(timers.Take(), step.fired);
                    break;
            }
        }
    }
}

// Timer ids are kept per target, so id 1 on one target neither shadows nor kills id 1 on another.
TEST(TimerTest, TimersBelongToTheirTarget) {
    ManualClock clock;
    HeadlessLoop loop(clock);
    TimerTarget first(loop), second(loop);
    ASSERT_TRUE(first.target.SetTimer(1, 100ms));
    ASSERT_TRUE(second.target.SetTimer(1, 200ms));
    EXPECT_TRUE(first.target.KillTimer(1));
    clock.Advance(200ms);
    loop.RunPending();
    EXPECT_EQ(first.Take(), std::vector<uint32_t>{});
    EXPECT_EQ(second.Take(), std::vector<uint32_t>{1});

    auto gone = std::make_unique<TimerTarget>(loop);
    const TargetHandle handle = gone->target.Handle();
    ASSERT_TRUE(handle.SetTimer(3, 100ms));
    // The handle outlives its target. Once the target is gone, setting a timer through the handle
    // fails, and timer 3 goes with the target.
    gone.reset();
    EXPECT_FALSE(handle.SetTimer(3, 100ms));
    clock.Advance(1000ms);
    // The second target's repeating timer is late by 1000 ms, so it yields one expiry, as in the
    // late-pass case.
    EXPECT_EQ(loop.RunPending(), 1u) << "only the second target's repeating timer may fire";
}

TEST(TimerTest, ASleepingLoopWakesWhenTheClockIsAdvanced) {
    ManualClock clock;
    // The loop runs on its own thread, so the promise is fulfilled there while this thread waits
    // on the future.
    LoopThread thread(clock);
    std::promise<uint64_t> expired;
    MessageTarget target(thread.Loop(), [&](Message& m) {
        if (m.code == WM_TIMER) {
            expired.set_value(m.wParam);
        }
        return 0;
    });
    ASSERT_TRUE(target.SetTimer(1, 60000ms, TimerMode::Once));
    auto result = expired.get_future();
    // Only the manual clock moves here. The sleeping loop thread must notice the advance by
    // itself.
    clock.Advance(60000ms);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(result.get(), 1u);
}

TEST(TimerTest, TimersRunOnTheSteadyClock) {
    // With no clock given, the loop runs on real time, so 20 ms really passes.
    LoopThread thread;
    std::promise<void> expired;
    MessageTarget target(thread.Loop(), [&](Message& m) {
        if (m.code == WM_TIMER) {
            expired.set_value();
        }
        return 0;
    });
    ASSERT_TRUE(target.SetTimer(9, 20ms, TimerMode::Once));
    EXPECT_EQ(expired.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
}

TEST(TimedEventTest, WaitsAreMeasuredOnTheGivenClock) {
    ManualClock clock;
    auto event = TimedEvent::Create(clock, false);

    // A 5 s wait that nobody answers ends once the clock has moved on, with no real waiting.
    // The waiter may start before or after any one advance, so the clock keeps moving until it
    // has returned.
    auto waiting = std::async(std::launch::async, [&] { return event->Wait(5000); });
    // Each poll advances 1 s and waits 1 ms of real time. The loop keeps going until the 5 s wait
    // returns, however late it started.
    ASSERT_TRUE(WaitFor([&] {
        clock.Advance(1000ms);
        return waiting.wait_for(1ms) == std::future_status::ready;
    }));
    // False means the wait ran out, not that it was answered.
    EXPECT_FALSE(waiting.get());

    auto answered = std::async(std::launch::async, [&] { return event->Wait(5000); });
    event->Set();
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_TRUE(answered.get());
    EXPECT_FALSE(event->IsSet()) << "the wait that saw an auto-reset event resets it";

    // This event answers a zero wait at once and stays set until Reset, unlike the auto-reset
    // event above.
    auto manual = TimedEvent::Create(clock, true, true);
    EXPECT_TRUE(manual->Wait(0));
    EXPECT_TRUE(manual->IsSet());
    manual->Reset();
    EXPECT_FALSE(manual->Wait(0));
}

// Call records and messages take their times from the clock's calendar, so a test that moves the
// clock moves them too, and a test that sets the calendar sees exactly the time it chose.
TEST(ManualClockTest, TheCalendarMovesWithTheClockFromWhereItWasSet) {
    ManualClock clock;
    EXPECT_EQ(clock.WallSeconds(), ManualClock::kWallStart);
    clock.Advance(1500ms);
    // 1500 ms moves the calendar by one whole second.
    EXPECT_EQ(clock.WallSeconds(), ManualClock::kWallStart + 1);
    // Setting the calendar rebases it, and later advances add to the new value.
    clock.SetWallSeconds(86400);
    EXPECT_EQ(clock.WallSeconds(), 86400);
    clock.Advance(65s);
    EXPECT_EQ(clock.WallSeconds(), 86400 + 65);
    // A step backwards is ignored by the calendar as by the clock.
    clock.Advance(-10s);
    EXPECT_EQ(clock.WallSeconds(), 86400 + 65);
}
