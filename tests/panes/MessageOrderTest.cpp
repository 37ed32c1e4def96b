// A message is stamped with the wall clock's time however the clock was set before, and the
// messages stay listed in the order they came whatever their stamps say: a message stamped while
// the clock was years ahead neither drags later stamps into that future nor stays on top.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "HeardAnswers.h"
#include "alerts/CIncomingAlertWnd.h"
#include "callcontrol/ImEvent.h"
#include "calls/CCallManager.h"
#include "calls/CallManagerDoubles.h"
#include "history/CHistoryManager.h"
#include "panes/CHalyxMessengerWnd.h"
#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "platform/qt/QtMessageLoop.h"
#include "profile/WinConfig.h"
#include "store/ProfileFixture.h"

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

// The messenger as the program uses it, its loop on a clock the test moves: each message takes
// the wall clock's time, set back an hour, 30 years ahead or back to the truth, and the list
// shows them newest first in the order they came.
TEST(MessengerClockStep, AStampFollowsTheClockAndTheOrderFollowsArrival) {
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
    auto pane = std::make_unique<CHalyxMessengerWnd>(&manager, loop, &config, nullptr, &history);
    ASSERT_TRUE(pane->Create(frame.Handle()));

    HeardAnswers exchange;
    const int64_t start = ManualClock::kWallStart;
    constexpr int64_t kThirtyYears = int64_t{30} * 365 * 24 * 3600;
    struct Step {
        const char* body;
        int64_t advance;  // seconds the clock moves on
        int64_t wall;     // the wall clock set to this (0: left as it is)
    } steps[] = {
        {"first", 0, 0},
        {"second", 30, 0},
        {"an hour back", 0, start + 30 - 3600},
        {"thirty years ahead", 5, start + kThirtyYears},
        {"the clock mended", 5, start + 50},
        {"later on the true clock", 10, 0},
    };
    std::vector<std::string> arrived;
    std::vector<int64_t> stamps;
    for (const Step& step : steps) {
        clock.Advance(seconds(step.advance));
        if (step.wall != 0) {
            clock.SetWallSeconds(step.wall);
        }
        exchange.Arrive(*pane, {OrderedIm(step.body)});
        arrived.insert(arrived.begin(), step.body);
        stamps.insert(stamps.begin(), clock.WallSeconds());
    }
    // A burst shares one stamp and keeps its order.
    exchange.Arrive(*pane, {OrderedIm("burst 1"), OrderedIm("burst 2")});
    arrived.insert(arrived.begin(), {"burst 2", "burst 1"});
    stamps.insert(stamps.begin(), {clock.WallSeconds(), clock.WallSeconds()});

    std::vector<std::string> bodies;
    std::vector<int64_t> times;
    for (const auto& entry : history.GetMessages()) {
        bodies.push_back(entry->record.body);
        times.push_back(entry->record.time);
    }
    EXPECT_EQ(exchange.Heard(), std::vector<bool>(arrived.size(), true));
    EXPECT_EQ(bodies, arrived);
    EXPECT_EQ(times, stamps);
    for (CIncomingAlertWnd* alert : pane->OpenAlerts().Alerts()) {
        delete alert;
    }
    // The console ends before its profile does.
    pane.reset();

    // After a restart on the true clock the list read back keeps that order, and a new message
    // takes the true time and the top of the list.
    profile.Reopen();
    CHistoryManager& reread = *profile->GetHistoryManager();
    ManualClock restarted;
    restarted.SetWallSeconds(start + 3600);
    QtMessageLoop again(restarted);
    MessageTarget frameAgain(again, [](Message&) -> int64_t { return 0; });
    CHalyxMessengerWnd restartedPane(&manager, again, &config, nullptr, &reread);
    ASSERT_TRUE(restartedPane.Create(frameAgain.Handle()));
    exchange.Arrive(restartedPane, {OrderedIm("after the restart")});
    arrived.insert(arrived.begin(), "after the restart");
    bodies.clear();
    ASSERT_FALSE(reread.GetMessages().empty());
    EXPECT_EQ(reread.GetMessages().front()->record.time, start + 3600);
    for (const auto& entry : reread.GetMessages()) {
        bodies.push_back(entry->record.body);
    }
    EXPECT_EQ(bodies, arrived);
    for (CIncomingAlertWnd* alert : restartedPane.OpenAlerts().Alerts()) {
        delete alert;
    }
}

}  // namespace
