// An exchange that takes the console's sign-in and then falls silent, or never answers the sign-in
// at all: the running console notices the silence, tells the operator of a lost connection and
// signs in again; its exit waits for nothing. Time runs on a clock the test moves, so every wait
// of the console (request time-outs, the reconnect delay, the shut-down's ticks) passes only when
// the test says so.
#include <chrono>
#include <string>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "calls/ExtCCManager.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerCore.h"
#include "platform/ManualClock.h"
#include "shell/CHalyxTrayIcon.h"
#include "shell/CMainFrame.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

namespace {

using nlohmann::json;

constexpr int kSilenceTimeoutSeconds = 20;

class SilentExchange : public WholeProgram {
protected:
    SilentExchange() { clock = &manualClock; }

    CCallManager& Manager() const { return *Frame().CallManager(); }
    // Connects now, as the frame's first timer would, on a request time-out of
    // kSilenceTimeoutSeconds.
    void ConnectNow() {
        app->GetProfile()->GetConfig()->GetHudConfig().requestTimeout = kSilenceTimeoutSeconds;
        Frame().StopFrameTimer(CMainFrame::kTimerConnect);
        Frame().OnTimer(CMainFrame::kTimerConnect);
    }
    void Advance(std::chrono::seconds step) { manualClock.Advance(step); }
    std::string ActiveSlotStatus() {
        const DialerCore& core = Dialer().Core();
        return core.Slot(core.GetActiveGuiID()).statusText;
    }

    ManualClock manualClock;
};

struct SilenceRow {
    const char* name;
    // After the sign-in the exchange still reads what the console writes, or no longer does.
    bool reads;
};

void PrintTo(const SilenceRow& row, std::ostream* out) {
    *out << row.name;
}

class SilentAfterSignIn : public SilentExchange,
                          public ::testing::WithParamInterface<SilenceRow> {};

// The exchange takes the sign-in and answers nothing after it. The console's first requests (the
// extension list, the media files) time out after a request time-out; by the end of the second
// the console has ended the link as lost, shows it as a lost connection ("Disconnected", the
// disconnected tray icon) and signs in again after the usual delay.
TEST_P(SilentAfterSignIn, IsNoticedAsALostLinkAndTheConsoleSignsInAgain) {
    const SilenceRow& row = GetParam();
    // The console's own link is the exchange's first; the file transfers open theirs later.
    constexpr int kConsoleLink = 1;
    StartExchange({{"rules", json::array({{{"method", "sauthenticate"}, {"action", "check"}},
                                          {{"action", "silent"}, {"link", kConsoleLink}}})}});
    StartConsole();
    ConnectNow();
    ASSERT_TRUE(ProcessUntil([&] { return Manager().RegistrationState() == 1; }));
    // Both of the console's first requests are out before any time passes.
    ASSERT_TRUE(WaitDocument({{"method", "subscribe"}, {"link", kConsoleLink}}));
    ASSERT_TRUE(WaitDocument({{"method", "getfileslist"}, {"link", kConsoleLink}}));
    if (!row.reads) {
        ASSERT_TRUE(exchange.Stall(kConsoleLink));
    }
    EXPECT_EQ(Manager().Connection().State(), ConnectionState::Connected);

    // One request time-out: the requests fail, and the console asks whether the exchange is
    // still there.
    Advance(std::chrono::seconds(kSilenceTimeoutSeconds));
    if (row.reads) {
        ASSERT_TRUE(WaitDocument({{"method", "getsysteminfo"}, {"link", kConsoleLink}}));
    } else {
        ASSERT_TRUE(exchange.WaitUnread(1, kConsoleLink));
    }
    EXPECT_EQ(Manager().Connection().State(), ConnectionState::Connected);

    // The second: the link is lost.
    Advance(std::chrono::seconds(kSilenceTimeoutSeconds));
    ASSERT_TRUE(ProcessUntil([&] { return Manager().Connection().IsDisconnected(); }))
        << "the console never noticed that the exchange fell silent";
    EXPECT_TRUE(exchange.WaitLink("closed", kConsoleLink).has_value());
    EXPECT_EQ(Frame().TrayIcon()->IconResourceId(), CMainFrame::kTrayDisconnectedPicture);
    EXPECT_EQ(ActiveSlotStatus(), "Disconnected");
    EXPECT_NE(Log().find("[CM] Device disconnected."), std::string::npos);
    EXPECT_EQ(Frame().FrameTimerInterval(CMainFrame::kTimerConnect), 30000);

    // The usual delay later the console signs in again, on a link of its own.
    const int since = exchange.NextIndex();
    Advance(std::chrono::seconds(30));
    const auto signIn = WaitDocument({{"method", "sauthenticate"}}, since);
    ASSERT_TRUE(signIn.has_value()) << "the console never signed in again";
    EXPECT_NE(signIn->link, kConsoleLink);
    EXPECT_TRUE(ProcessUntil([&] { return Manager().Connection().IsConnected(); }));
}

INSTANTIATE_TEST_SUITE_P(Silences, SilentAfterSignIn,
                         ::testing::Values(SilenceRow{"ReadsButAnswersNothing", true},
                                           SilenceRow{"ReadsNothing", false}),
                         [](const ::testing::TestParamInfo<SilenceRow>& info) {
                             return info.param.name;
                         });

class QuietAfterSignIn : public SilentExchange, public ::testing::WithParamInterface<SilenceRow> {};

// Signed in, every request answered, and then the operator does nothing while the exchange falls
// silent: it answers nothing, or takes nothing off the link (its packets dropped). The console
// sends nothing of its own, yet a minute later asks whether the exchange is there; when nothing
// comes within the request time-out the link is shown as lost and made again.
TEST_P(QuietAfterSignIn, IsAskedAfterAMinuteAndShownAsLost) {
    const SilenceRow& row = GetParam();
    StartExchange();
    StartConsole();
    app->GetProfile()->GetConfig()->GetHudConfig().requestTimeout = kSilenceTimeoutSeconds;
    SignIn();
    const auto own = WaitSubscription(9, std::to_string(kOperator));
    ASSERT_TRUE(own.has_value());
    const int link = own->link;
    if (row.reads) {
        ASSERT_TRUE(
            exchange.Configure({{"rules", json::array({{{"action", "silent"}, {"link", link}}})}}));
    } else {
        ASSERT_TRUE(exchange.Stall(link));
    }
    const int since = exchange.NextIndex();
    Advance(std::chrono::seconds(ExtCCManager::kQuietQuestionSeconds));
    if (row.reads) {
        ASSERT_TRUE(WaitDocument({{"method", "getsysteminfo"}, {"link", link}}, since))
            << "the console never asked whether the exchange is there";
    } else {
        ASSERT_TRUE(exchange.WaitUnread(1, link)) << "the console never asked";
    }
    EXPECT_EQ(Manager().Connection().State(), ConnectionState::Connected);

    Advance(std::chrono::seconds(kSilenceTimeoutSeconds));
    ASSERT_TRUE(ProcessUntil([&] { return Manager().Connection().IsDisconnected(); }))
        << "the silent exchange is still shown as connected";
    EXPECT_TRUE(exchange.WaitLink("closed", link).has_value());
    EXPECT_EQ(Frame().TrayIcon()->IconResourceId(), CMainFrame::kTrayDisconnectedPicture);
    EXPECT_EQ(ActiveSlotStatus(), "Disconnected");

    ASSERT_TRUE(exchange.Configure({{"rules", json::array()}}));
    const int again = exchange.NextIndex();
    Advance(std::chrono::seconds(30));
    const auto signIn = WaitDocument({{"method", "sauthenticate"}}, again);
    ASSERT_TRUE(signIn.has_value()) << "the console never signed in again";
    EXPECT_NE(signIn->link, link);
}

INSTANTIATE_TEST_SUITE_P(Silences, QuietAfterSignIn,
                         ::testing::Values(SilenceRow{"AnswersNothing", true},
                                           SilenceRow{"TakesNothing", false}),
                         [](const ::testing::TestParamInfo<SilenceRow>& info) {
                             return info.param.name;
                         });

// The exchange answers the sign-in and sends nothing after it, not even the extension list: a
// minute later the console gives the link up, and signs in again after the usual delay.
TEST_F(SilentExchange, WithoutTheExtensionListTheConsoleSignsInAgain) {
    StartExchange();
    StartConsole();
    ConnectNow();
    ASSERT_TRUE(ProcessUntil([&] { return Manager().RegistrationState() == 1; }));
    ASSERT_TRUE(WaitDocument({{"method", "subscribe"}}));
    Advance(std::chrono::seconds(ExtCCManager::kQuietQuestionSeconds));
    ASSERT_TRUE(ProcessUntil([&] { return Manager().Connection().IsDisconnecting(); }));
    // The sign-out follows a second later.
    Advance(std::chrono::seconds(1));
    ASSERT_TRUE(ProcessUntil([&] { return Manager().Connection().IsDisconnected(); }));
    EXPECT_EQ(ActiveSlotStatus(), "Disconnected");
    EXPECT_EQ(Frame().FrameTimerInterval(CMainFrame::kTimerConnect), 30000)
        << "no reconnect after the link was given up";
    const int since = exchange.NextIndex();
    Advance(std::chrono::seconds(30));
    EXPECT_TRUE(WaitDocument({{"method", "sauthenticate"}}, since).has_value())
        << "the console never signed in again";
}

// SIGTERM (or the end of the session) while the exchange has not answered the sign-in: the exit
// ends the sign-in's wait at once. No time passes on the console's clock, yet the link ends, the
// sign-in's worker ends, and the shut-down's next tick saves and closes.
TEST_F(SilentExchange, TheExitDuringAnUnansweredSignInWaitsForNothing) {
    StartExchange({{"signin", "silent"}});
    StartConsole();
    ConnectNow();
    ASSERT_TRUE(WaitDocument({{"method", "sauthenticate"}}));
    ASSERT_EQ(Manager().Connection().State(), ConnectionState::Connecting);

    Frame().OnEndSession();
    ASSERT_TRUE(ProcessUntil([&] {
        return Manager().Connection().IsDisconnected() && Manager().WaitForCommands(0);
    })) << "the exit waits for the sign-in";
    EXPECT_TRUE(exchange.WaitLink("closed").has_value());
    Frame().OnTimer(CMainFrame::kTimerShutDown);
    EXPECT_TRUE(Frame().IsSaved());
}

}  // namespace
