// An exchange that takes the console's sign-in and then falls silent, or never answers the sign-in
// at all: the running console notices the silence, tells the operator of a lost connection and
// signs in again; its exit waits for nothing. Time runs on a clock the test moves, so every wait
// of the console (request time-outs, the reconnect delay, the shut-down's ticks) passes only when
// the test says so.
#include <sqlite3.h>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "desktop/CHalyxTrayIcon.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "dialer/DialerControls.h"
#include "dialer/DialerCore.h"
#include "frame/CMainFrame.h"
#include "history/CHistoryManager.h"
#include "link/ExtCCManager.h"
#include "panes/CHalyxMessengerWnd.h"
#include "platform/ManualClock.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/qt/SpokenNotices.h"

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
    // From now on the exchange answers nothing on the console's link, and with stall takes
    // nothing off it either. Returns once the console has read everything the exchange sent
    // before, so that no late answer counts as heard after the clock moves: the console answers
    // a call behind them, which it reads only after them.
    void Silence(int link, bool stall) {
        ASSERT_TRUE(
            exchange.Configure({{"rules", json::array({{{"action", "silent"}, {"link", link}}})}}));
        const int since = exchange.NextIndex();
        SendOptions onLink;
        onLink.link = link;
        ASSERT_TRUE(exchange.Notify(kCallService + "nosuchverb", json::array({"1"}), onLink));
        ASSERT_TRUE(WaitDocument({{"kind", "fault"}, {"link", link}}, since));
        if (stall) {
            ASSERT_TRUE(exchange.Stall(link));
        }
    }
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
    Silence(link, !row.reads);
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

// What the exchange does with an instant message the operator sends.
struct SendRow {
    const char* name;
    enum class Exchange { Delivers, AnswersNothing, EndsTheLink, OperatorSignsOut } exchange;
    int status;
    // A part of the messenger's notice afterwards; empty when there is none.
    const char* notice;
    // What a reader hears of the outcome, in the console's language.
    const char* spoken;
    const char* locale = "en_US.UTF-8";
};

void PrintTo(const SendRow& row, std::ostream* out) {
    *out << row.name;
}

class MessageIntoSilence : public SilentExchange, public ::testing::WithParamInterface<SendRow> {
protected:
    const MessageRecord* Sent() const {
        for (const auto& entry : app->GetProfile()->GetHistoryManager()->GetMessages()) {
            if (entry->record.direction == 1) {
                return &entry->record;
            }
        }
        return nullptr;
    }
    // The sent message's status and error code as history.db holds them, read through a
    // connection of its own; nothing when it holds no sent message.
    std::optional<std::pair<int, int>> Stored() const {
        SQLiteDatabase reader(app->GetProfile()->GetHistoryDb()->Path(), SQLITE_OPEN_READONLY);
        SQLiteStatement row(reader);
        row.Sql("SELECT msg_status, err_code FROM messages WHERE direction = 1;");
        if (!row.FetchRow()) {
            return std::nullopt;
        }
        return std::make_pair(row.GetColumnInt(0), row.GetColumnInt(1));
    }
};

// A message is shown and stored as delivered once the exchange took and delivered it. One whose
// request the exchange never answered, or whose link ended before the answer (lost, or ended by
// the operator), is shown and stored as not delivered (red, "Not delivered", its error code kept)
// with a notice that says why, and its text is back in the box to be sent again.
TEST_P(MessageIntoSilence, IsShownAsSentOnlyOnceTheExchangeTookIt) {
    const SendRow& row = GetParam();
    localeName = row.locale;
    const SpokenNotices heard;
    using Exchange = SendRow::Exchange;
    json rules = json::array();
    if (row.exchange == Exchange::Delivers) {
        rules.push_back({{"method", "sendim"},
                         {"action", "answer"},
                         {"then", json::array({{{"method", kCallService + "responseim"},
                                                {"params", {"$id", true}}}})}});
    } else if (row.exchange == Exchange::EndsTheLink ||
               row.exchange == Exchange::OperatorSignsOut) {
        rules.push_back({{"method", "sendim"}, {"action", "silent"}});
    }
    StartExchange({{"rules", rules}});
    StartConsole();
    app->GetProfile()->GetConfig()->GetHudConfig().requestTimeout = kSilenceTimeoutSeconds;
    SignIn();
    const auto own = WaitSubscription(9, std::to_string(kOperator));
    ASSERT_TRUE(own.has_value());
    if (row.exchange == Exchange::AnswersNothing) {
        Silence(own->link, false);
    }

    CHalyxMessengerWnd& messenger = Messenger();
    messenger.AddressBox()->SetText("201");
    messenger.MessageBox()->SetText("are you there");
    ASSERT_FALSE(messenger.SendButton()->IsDisabled());
    QTest::mouseClick(messenger.SendButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitDocument({{"method", "sendim"}}).has_value());
    ASSERT_NE(Sent(), nullptr);
    if (row.exchange == Exchange::AnswersNothing) {
        Advance(std::chrono::seconds(kSilenceTimeoutSeconds));
    } else if (row.exchange == Exchange::EndsTheLink) {
        ASSERT_TRUE(exchange.CloseLink(own->link));
    } else if (row.exchange == Exchange::OperatorSignsOut) {
        Manager().DisconnectByUser();
        // The sign-out follows a second later.
        Advance(std::chrono::seconds(1));
        ASSERT_TRUE(ProcessUntil([&] { return Manager().Connection().IsDisconnected(); }));
    }
    ASSERT_TRUE(ProcessUntil([&] { return Sent()->deliveryStatus == row.status; }))
        << "status " << Sent()->deliveryStatus;
    ASSERT_TRUE(ProcessUntil([&] {
        const auto stored = Stored();
        return stored && stored->first == row.status;
    })) << "history.db never held the message's status";
    if (row.status == 0) {
        EXPECT_NE(Stored()->second, 0) << "no error code kept";
        EXPECT_TRUE(messenger.Notice().contains(QString::fromUtf8(row.notice)))
            << messenger.Notice().toStdString();
        EXPECT_EQ(messenger.MessageBox()->Text(), "are you there");
    } else {
        EXPECT_TRUE(messenger.Notice().isEmpty()) << messenger.Notice().toStdString();
        EXPECT_EQ(messenger.MessageBox()->Text(), "");
    }
    // The outcome is heard once, wherever the focus is.
    ASSERT_TRUE(ProcessUntil([&] {
        return std::any_of(heard.said.begin(), heard.said.end(), [&](const QString& said) {
            return said.contains(QString::fromUtf8(row.spoken));
        });
    })) << "nothing said of the message: heard \""
        << QStringList(heard.said.begin(), heard.said.end()).join("\", \"").toStdString() << "\"";
    QCoreApplication::processEvents();
    EXPECT_EQ(std::count_if(heard.said.begin(), heard.said.end(),
                            [&](const QString& said) {
                                return said.contains(QString::fromUtf8(row.spoken));
                            }),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Sends, MessageIntoSilence,
    ::testing::Values(
        SendRow{"Delivered", SendRow::Exchange::Delivers, 2, "", "Message sent to Ext 201 201"},
        SendRow{"NeverAnswered", SendRow::Exchange::AnswersNothing, 0,
                "to Ext 201 201 was not sent: the exchange did not take it",
                "was not sent: the exchange did not take it"},
        SendRow{"LinkEndsFirst", SendRow::Exchange::EndsTheLink, 0,
                "was not sent: the connection to the exchange ended",
                "was not sent: the connection to the exchange ended"},
        SendRow{"OperatorSignsOutFirst", SendRow::Exchange::OperatorSignsOut, 0,
                "was not sent: the connection to the exchange ended",
                "was not sent: the connection to the exchange ended"},
        SendRow{"DeliveredInFrench", SendRow::Exchange::Delivers, 2, "",
                "Message envoyé à Ext 201 201", "fr_FR.UTF-8"},
        SendRow{"NeverAnsweredInFrench", SendRow::Exchange::AnswersNothing, 0,
                "à Ext 201 201 n'a pas été envoyé\u00a0: le central ne l'a pas pris",
                "n'a pas été envoyé\u00a0: le central ne l'a pas pris", "fr_FR.UTF-8"}),
    [](const ::testing::TestParamInfo<SendRow>& info) { return info.param.name; });

// The operator dials while the exchange has fallen silent: the call shows "Calling..." until the
// link is found lost, and then the phone pane says that this call did not go through because
// the link was lost, not only that the link went.
TEST_F(SilentExchange, ACallDialledIntoTheSilenceIsToldAsNotPlaced) {
    StartExchange();
    StartConsole();
    app->GetProfile()->GetConfig()->GetHudConfig().requestTimeout = kSilenceTimeoutSeconds;
    SignIn();
    OwnPresence("Online");
    CHalyxButton* dnd =
        Dialer().findChild<CHalyxButton*>(QString("dialerButton%1").arg(DialerId::kDnd));
    ASSERT_NE(dnd, nullptr);
    ASSERT_TRUE(ProcessUntil([&] { return !dnd->IsDisabled(); }));
    const auto own = WaitSubscription(9, std::to_string(kOperator));
    ASSERT_TRUE(own.has_value());
    Silence(own->link, false);

    auto* box = Dialer().findChild<CAddressTextBox*>("dialerAddress");
    ASSERT_NE(box, nullptr);
    for (char c : std::string("201")) {
        QTest::keyClick(box->isVisible() ? static_cast<QWidget*>(box->Inner())
                                         : static_cast<QWidget*>(&Dialer()),
                        c);
    }
    QTest::keyClick(box->Inner(), Qt::Key_Return);
    ASSERT_TRUE(WaitDocument({{"method", "createcall"}}).has_value());
    ASSERT_TRUE(ProcessUntil([&] { return ActiveSlotStatus() == "Calling..."; }))
        << ActiveSlotStatus();

    // The call's request fails a request time-out later, and the console asks whether the
    // exchange is there; the question's time runs from when it is asked.
    const int since = exchange.NextIndex();
    Advance(std::chrono::seconds(kSilenceTimeoutSeconds));
    ASSERT_TRUE(WaitDocument({{"method", "getsysteminfo"}, {"link", own->link}}, since));
    Advance(std::chrono::seconds(kSilenceTimeoutSeconds));
    ASSERT_TRUE(ProcessUntil([&] { return Manager().Connection().IsDisconnected(); }));
    EXPECT_EQ(ActiveSlotStatus(),
              "The call to 201 Ext 201 did not go through: the connection to the exchange was "
              "lost");
    EXPECT_NE(Log().find("The call to 201 Ext 201 did not go through"), std::string::npos);
}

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
    // The layout and the history's last writes end on threads of their own.
    ASSERT_TRUE(ProcessUntil([&] { return !Frame().ExitWritesPending(); }));
    Frame().OnTimer(CMainFrame::kTimerShutDown);
    EXPECT_TRUE(Frame().IsSaved());
}

}  // namespace
