// Messages stay listed in the order they came when the wall clock is set back: the messenger
// never stamps a message before the latest one held, and after a step back its stamps run on at
// the steady clock's pace until the wall clock catches up.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "HeardAnswers.h"
#include "alerts/CIncomingAlertWnd.h"
#include "calls/CCallManager.h"
#include "calls/CallManagerDoubles.h"
#include "calls/ImEvent.h"
#include "panes/CHalyxMessengerWnd.h"
#include "panes/MessageStamps.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "platform/qt/QtMessageLoop.h"
#include "store/CHistoryManager.h"
#include "store/ProfileFixture.h"
#include "store/WinConfig.h"

namespace {

using std::chrono::seconds;

ImEvent OrderedIm(const std::string& body) {
    ImEvent im;
    im.From = "201";
    im.Contact = "\"Ann\" <201@pbx.local>";
    im.To = "200";
    im.MsgType = "text";
    im.MsgSubType = "plain";
    im.MsgBody = body;
    return im;
}

// The stamps alone: one step of the clock per row, then the stamp the next message gets.
TEST(MessageStamps, NeverBeforeTheLatestAndRunOnAfterAStepBack) {
    constexpr int64_t kStart = ManualClock::kWallStart;
    struct Step {
        const char* what;
        int64_t advance;     // seconds the clock moves on
        int64_t setWall;     // the wall clock set to this (0: left as it is)
        int64_t latestHeld;  // the latest message the history holds
        int64_t stamp;
    } steps[] = {
        {"first", 0, 0, 0, kStart},
        {"the wall clock runs", 10, 0, kStart, kStart + 10},
        {"an hour back", 0, kStart - 3600 + 10, kStart + 10, kStart + 10},
        {"runs on at the steady pace", 7, 0, kStart + 10, kStart + 17},
        {"more of it", 100, 0, kStart + 17, kStart + 117},
        {"the wall clock catches up", 0, kStart + 200, kStart + 117, kStart + 200},
        {"an hour forward is taken", 0, kStart + 3800, kStart + 200, kStart + 3800},
        {"a held message later than all", 1, 0, kStart + 5000, kStart + 5000},
    };
    ManualClock clock;
    MessageStamps stamps(clock);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        clock.Advance(seconds(step.advance));
        if (step.setWall != 0) {
            clock.SetWallSeconds(step.setWall);
        }
        EXPECT_EQ(stamps.Next(step.latestHeld), step.stamp);
    }
    // A console started after the clock was set back: the latest held message is the floor, and
    // the stamps run on from it.
    ManualClock restarted;
    MessageStamps fresh(restarted);
    EXPECT_EQ(fresh.Next(kStart + 600), kStart + 600);
    restarted.Advance(seconds(30));
    EXPECT_EQ(fresh.Next(kStart + 600), kStart + 630);
}

// The messenger as the program uses it, its loop on a clock the test moves: messages that arrive
// after the wall clock was set back an hour are listed above the older ones, newest first.
TEST(MessengerClockStep, MessagesStayInArrivalOrderWhenTheClockIsSetBack) {
    ManualClock clock;
    QtMessageLoop loop(clock);
    RecordingShell shell;
    WinConfig config{static_cast<WinProfile*>(nullptr)};
    config.GetHudConfig().queueSipPhone = "200";
    CCallManager manager;
    ASSERT_TRUE(manager.Create(loop, shell, config));
    LoadedProfile profile;
    CHistoryManager& history = *profile->GetHistoryManager();
    MessageTarget frame(loop, [](Message&) -> int64_t { return 0; });
    CHalyxMessengerWnd pane(&manager, loop, &config, nullptr, &history);
    ASSERT_TRUE(pane.Create(frame.Handle()));

    HeardAnswers exchange;
    exchange.Arrive(pane, {OrderedIm("first")});
    clock.Advance(seconds(30));
    exchange.Arrive(pane, {OrderedIm("second")});
    clock.SetWallSeconds(clock.WallSeconds() - 3600);
    exchange.Arrive(pane, {OrderedIm("third")});
    clock.Advance(seconds(5));
    exchange.Arrive(pane, {OrderedIm("fourth"), OrderedIm("fifth")});
    EXPECT_EQ(exchange.Heard(), std::vector<bool>(5, true));

    std::vector<std::string> bodies;
    std::vector<int64_t> times;
    for (const auto& entry : history.GetMessages()) {
        bodies.push_back(entry->record.body);
        times.push_back(entry->record.time);
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"fifth", "fourth", "third", "second", "first"}));
    const int64_t start = ManualClock::kWallStart;
    EXPECT_EQ(times, (std::vector<int64_t>{start + 35, start + 35, start + 30, start + 30, start}));
    for (CIncomingAlertWnd* alert : pane.OpenAlerts().Alerts()) {
        delete alert;
    }
}

}  // namespace
