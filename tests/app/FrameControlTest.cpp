#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramPanes.h"
#include "calls/CCallManager.h"
#include "calls/DialerServices.h"
#include "controls/CDimWnd.h"
#include "desktop/TrayHooks.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "frame/CHalyxMenu.h"
#include "frame/CMainFrame.h"
#include "frame/FrameClientArea.h"
#include "frame/FrameMenus.h"
#include "frame/SetupWindows.h"
#include "history/CHistoryManager.h"
#include "paneids/FrameIds.h"
#include "paneids/PaneKind.h"
#include "panes/CHalyxMessengerWnd.h"
#include "platform/ManualClock.h"
#include "platform/Payload.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinLayout.h"
#include "profile/WinProfile.h"
#include "router/MainFrameMessages.h"
#include "start/CHalyxApp.h"
#include "support/LogTail.h"
#include "support/RefusingPort.h"
#include "support/TestExchange.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/RecordingTray.h"
#include "support/qt/ThrowawayApp.h"

namespace {

// A settings sheet that stays open while the flag says so.
class OpenSetupWindows final : public SetupWindows {
public:
    explicit OpenSetupWindows(bool& open) : open_(open) {}
    void OnSettings() override { open_ = true; }
    void OnShowWizard() override {}
    void OnAbout() override {}
    bool IsWindowOpen() const override { return open_; }

private:
    bool& open_;
};

// The application without a frame of its own: each test makes the frame with the program's
// panes (no settings windows unless the test brings some). Time runs on a clock the test moves.
class MainFrame : public ::testing::Test {
protected:
    void SetUp() override { StartApp(); }
    void TearDown() override {
        if (app && HasFailure()) {
            PrintLogTail(app->GetAppDataFolder() + "Logs/halyx.log");
        }
        EndApp();
        exchange.Stop();
    }

    void StartApp(SetupWindows::Factory setupWindows = {}) {
        CHalyxApp::Setup setup = ThrowawayAppSetup(dir.path().toStdString());
        setup.setupWindows = std::move(setupWindows);
        setup.clock = &clock;
        app = std::make_unique<CHalyxApp>(std::move(setup));
        ASSERT_TRUE(app->InitInstance());
    }
    void EndApp() {
        frame.reset();
        app->ExitInstance();
        app.reset();
    }

    // The profile names the server on that port (the operator "200"/"secret") and is set up.
    void UseServer(uint16_t port) {
        HudConfig& hud = app->GetProfile()->GetConfig()->GetHudConfig();
        hud.serverAddress = "127.0.0.1";
        hud.serverPort = port;
        hud.username = "200";
        hud.password = "secret";
        hud.initialSetup = 0;
    }
    // The frame of a profile that names the test exchange on loopback, not yet connected.
    void MakeExchangeFrame() {
        TestExchangeOptions options;
        options.scenario = {{"users", {{"200", "secret"}}}};
        ASSERT_TRUE(exchange.Start(options)) << exchange.LastError();
        UseServer(exchange.Port());
        MakeFrame();
    }
    void MakeSignedInFrame() {
        MakeExchangeFrame();
        SignIn();
    }
    // Timer 4 connects and the exchange takes the sign-in, on the link that becomes the
    // console's own (its downloads open links of their own after it).
    void SignIn() {
        const int since = exchange.NextIndex();
        frame->OnTimer(CMainFrame::kTimerConnect);
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return Link().IsConnected(); }))
            << "never signed in";
        const std::vector<RecordedDocument> first = exchange.Documents({}, since);
        ASSERT_FALSE(first.empty());
        consoleLink = first.front().link;
    }
    // The downloads the sign-in started (the media list, the speed dials, the presence list)
    // have ended: only the link keeps the shut-down waiting.
    void WaitForDownloads() {
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
            return frame->CallManager()->WaitForCommands(0);
        })) << "the sign-in's downloads never ended";
    }

    void MakeFrame() {
        frame = std::make_unique<CMainFrame>(*app, ProgramPanes());
        ASSERT_TRUE(frame->Create());
        frame->SetTrayHooks(&chrome);
    }

    std::string Log() const { return WrittenLog(app->GetAppDataFolder() + "Logs/halyx.log"); }

    // Where the frame's link stands.
    const ConnectionStatus& Link() const { return frame->CallManager()->Connection(); }
    CHalyxDialer& Dialer() { return dynamic_cast<CHalyxDialer&>(*frame->DialerPane()); }

    QTemporaryDir dir;
    ManualClock clock;
    TestExchange exchange;
    int consoleLink = 0;
    std::unique_ptr<CHalyxApp> app;
    std::unique_ptr<CMainFrame> frame;
    RecordingTray chrome;
};

TEST_F(MainFrame, CreatesItsPanesByIdRegistersThemInOrderAndLaysThemOut) {
    MakeFrame();
    frame->show();
    CConsoleWndBase* dialer = frame->DialerPane();
    ASSERT_NE(dialer, nullptr);
    EXPECT_EQ(&frame->Dialer(), dynamic_cast<DialerServices*>(dialer));
    const std::vector<CConsoleWndBase*> paneList = frame->Client().Panes();
    const std::vector<CConsoleWndBase*> expectedList{frame->ContactsPane(), dialer,
                                                     frame->HistoryPane(), frame->MessengerPane(),
                                                     frame->VoiceMailPane()};
    EXPECT_EQ(paneList, expectedList);
    const std::vector<int> ids{kIdContacts, kIdDialer, kIdHistory, kIdMessenger, kIdVoiceMail};
    for (size_t i = 0; i < paneList.size(); ++i) {
        EXPECT_EQ(ControlIdOf(paneList[i]), ids[i]);
    }
    const std::vector<CallManagerListener*> listeners{
        dialer, frame->HistoryPane(), frame->MessengerPane(), frame->VoiceMailPane(),
        frame->ContactsPane()};
    EXPECT_EQ(frame->CallManager()->Listeners(), listeners);

    // A fresh profile shows the phone alone, at its minimum size in the first site.
    EXPECT_TRUE(dialer->isVisible());
    EXPECT_FALSE(frame->HistoryPane()->isVisible());
    EXPECT_EQ(dialer->geometry(), QRect(0, 0, 300, 210));
    EXPECT_EQ(frame->Watch().geometry().left(), 306);
    EXPECT_EQ(frame->Client().geometry().topLeft(),
              QPoint(CMainFrame::kBorder, CMainFrame::kCaption));

    // The hover menu's history button opens the history pane below the phone.
    ASSERT_TRUE(frame->HoverMenu().ShowAt(frame->HoverMenuRect()));
    EXPECT_EQ(frame->HoverMenu().Item(kPanePhone).IsOn(), 1);
    frame->ShowPane(kPaneHistory, true);
    EXPECT_TRUE(frame->HistoryPane()->isVisible());
    EXPECT_EQ(frame->HoverMenu().Item(kPaneHistory).IsOn(), 1);
    EXPECT_EQ(app->GetProfile()->GetLayout().GetPaneSite(kPaneHistory), 2);
    EXPECT_EQ(frame->HistoryPane()->geometry().top(), 216);
    EXPECT_TRUE(frame->HistoryPane()->IsActive());
    EXPECT_FALSE(dialer->IsActive());

    // Not connected: no target takes a dragged number.
    DragRecord record;
    record.target = dialer;
    record.payload = std::make_unique<CDragDropText>("201");
    EXPECT_EQ(frame->OnDragDropMessage({UM_DD_DRAGOVER, 0, &record, nullptr}), 0);
    frame->OnDragDropMessage({UM_DD_DRAGDROP, kIdDialer, &record, nullptr});
    EXPECT_EQ(Dialer().findChild<CAddressTextBox*>("dialerAddress")->Text(), "");
}

TEST_F(MainFrame, StartsItsConnectAndMouseTimersAndConnectsOnTimerFour) {
    RefusingPort refusing;
    UseServer(refusing.Port());
    MakeFrame();
    EXPECT_TRUE(frame->IsTimerRunning(CMainFrame::kTimerConnect));
    EXPECT_TRUE(frame->IsTimerRunning(CMainFrame::kTimerMouseOutside));
    EXPECT_EQ(Link().ReconnectAttempts(), 1);

    // The profile was set up already: timer 4 switches reconnection on and connects, even after
    // the operator's own disconnect had switched it off.
    frame->CallManager()->DisconnectByUser();
    ASSERT_FALSE(Link().AutoReconnect());
    frame->OnTimer(CMainFrame::kTimerConnect);
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kTimerConnect));
    EXPECT_TRUE(Link().AutoReconnect());
    EXPECT_EQ(Link().State(), ConnectionState::Connecting);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return Link().IsDisconnected(); }));
}

TEST_F(MainFrame, SuspendDisconnectsWithoutReconnectingAndResumeConnectsASecondLater) {
    MakeSignedInFrame();
    // The exchange dropped the link and the console counts its way back.
    ASSERT_TRUE(exchange.CloseLink(consoleLink));
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return Link().IsDisconnected(); }));
    ASSERT_EQ(Link().ReconnectAttempts(), 2);
    frame->KillReconnectTimer();

    frame->OnPowerBroadcast(CMainFrame::kPowerSuspend);
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kTimerMouseOutside));
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kTimerConnect));
    EXPECT_FALSE(Link().AutoReconnect());
    EXPECT_EQ(Link().ReconnectAttempts(), 1);
    EXPECT_TRUE(Link().IsDisconnected());

    // Signed in again, the system sleeps before the sign-out has finished (its clock stands).
    frame->OnPowerBroadcast(CMainFrame::kPowerResumeAutomatic);
    SignIn();
    frame->OnPowerBroadcast(CMainFrame::kPowerSuspend);
    ASSERT_TRUE(Link().IsDisconnecting());
    frame->OnPowerBroadcast(CMainFrame::kPowerBatteryLow);
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kTimerConnect));
    frame->OnPowerBroadcast(CMainFrame::kPowerResumeAutomatic);
    EXPECT_TRUE(Link().IsDisconnected());
    EXPECT_TRUE(Link().AutoReconnect());
    EXPECT_TRUE(frame->IsTimerRunning(CMainFrame::kTimerConnect));
    EXPECT_TRUE(frame->IsTimerRunning(CMainFrame::kTimerMouseOutside));
}

TEST_F(MainFrame, ExitIsRefusedWhileASettingsWindowIsOpen) {
    bool open = true;
    EndApp();
    StartApp(
        [&open](const SetupWindows::Context&) { return std::make_unique<OpenSetupWindows>(open); });
    MakeFrame();
    frame->OnCommand(kCmdExit);
    EXPECT_FALSE(app->ClosingFlag());
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kTimerShutDown));
    EXPECT_TRUE(chrome.calls.empty());

    open = false;
    frame->OnCommand(kCmdExit);
    EXPECT_TRUE(app->ClosingFlag());
    EXPECT_TRUE(frame->IsTimerRunning(CMainFrame::kTimerShutDown));
}

// The shut-down as the call manager's state moves on: each tick either waits or saves.
TEST_F(MainFrame, ShutDownWaitsForTheDisconnectThenSavesAndCloses) {
    MakeSignedInFrame();
    WaitForDownloads();
    frame->show();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return frame->isVisible(); }));
    frame->OnCommand(kCmdExit);
    frame->Dimmer().EndFade();
    EXPECT_TRUE(app->ClosingFlag());
    EXPECT_EQ(chrome.calls, std::vector<std::string>{"hide icon"});
    EXPECT_EQ(Link().ReconnectAttempts(), 2);
    EXPECT_FALSE(Link().AutoReconnect());
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kTimerMouseOutside));
    EXPECT_TRUE(frame->Dimmer().isVisible());
    EXPECT_TRUE(frame->Dimmer().IsPainted());
    EXPECT_EQ(frame->Dimmer().Text(), QStringLiteral("Closing connections..."));
    // A second exit changes nothing.
    frame->OnCommand(kCmdExit);
    EXPECT_EQ(chrome.calls.size(), 1u);

    // The sign-out waits for its moment on a clock that stands, until the exchange lets go.
    struct Step {
        const char* name;
        bool letGo;
        bool saved;
    } steps[] = {
        {"still signing out", false, false},
        {"again", false, false},
        {"signed out", true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.letGo) {
            ASSERT_TRUE(exchange.CloseLink(consoleLink));
            ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return Link().IsDisconnected(); }));
            // The sign-out's worker and the exit's writers end on threads of their own, each in
            // its own time on a loaded machine; the tick saves once they have.
            ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
                return frame->CallManager()->WaitForCommands(0) && !frame->ExitWritesPending();
            }));
        } else {
            ASSERT_TRUE(Link().IsDisconnecting());
        }
        frame->OnTimer(CMainFrame::kTimerShutDown);
        EXPECT_EQ(frame->IsSaved(), step.saved);
        EXPECT_EQ(frame->IsTimerRunning(CMainFrame::kTimerShutDown), !step.saved);
    }
    EXPECT_EQ(frame->Dimmer().Text(), QStringLiteral("Saving configuration..."));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(frame->Dimmer().isVisible());
    // The close the shut-down posted is carried out.
    EXPECT_TRUE(QtTestApp::ProcessUntil([&] { return !frame->isVisible(); }));
}

TEST_F(MainFrame, ShutDownSavesWithinItsBoundWhenTheExchangeNeverAnswers) {
    MakeSignedInFrame();
    // An exit while the sign-in's worker still runs cancels its link instead of signing out
    // (there is nothing to sign out from yet): the exchange's silence is met only after it.
    WaitForDownloads();
    frame->setGeometry(40, 50, 700, 560);
    const QRect placed = frame->geometry();
    // The exchange reads nothing more: the sign-out is never answered.
    ASSERT_TRUE(exchange.Stall(consoleLink));
    frame->OnCommand(kCmdExit);
    ASSERT_TRUE(Link().IsDisconnecting());
    for (int tick = 1; tick < CMainFrame::kShutDownLimitTicks; ++tick) {
        frame->OnTimer(CMainFrame::kTimerShutDown);
        ASSERT_FALSE(frame->IsSaved()) << tick;
    }
    // The layout and the history's last writes end on threads of their own.
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !frame->ExitWritesPending(); }));
    frame->OnTimer(CMainFrame::kTimerShutDown);
    EXPECT_TRUE(frame->IsSaved());
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kTimerShutDown));
    // The log names what did not end, and only that.
    const std::string log = Log();
    EXPECT_NE(log.find("[MAIN] Not ended in time: the link; closing without it\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Not ended in time"), log.rfind("Not ended in time")) << log;

    // The next start finds the window where it was left.
    frame.reset();
    app->ExitInstance();
    app.reset();
    SetUp();
    const Rect& r = app->GetProfile()->GetLayout().mainRect;
    EXPECT_EQ(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), placed);
}

TEST_F(MainFrame, ClosingTheWindowDoesNothingUntilTheExitCommand) {
    MakeFrame();
    struct Row {
        int command;
        bool passed;
        bool minimized;
        bool maximized;
    } rows[] = {
        {CMainFrame::kScClose, false, false, false},
        {CMainFrame::kScMinimize, true, true, false},
        {CMainFrame::kScRestore, true, false, false},
        {CMainFrame::kScMaximize, true, false, true},
        {CMainFrame::kScRestore, true, false, false},
        {CMainFrame::kScMinimize, true, true, false},
        {CMainFrame::kScMaximize, true, false, true},
        {CMainFrame::kScMinimize, true, true, true},
        // Restored from the minimized state, the window is maximized again.
        {CMainFrame::kScRestore, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_EQ(frame->OnSysCommand(row.command), row.passed);
        EXPECT_EQ(frame->IsMinimizedFlag(), row.minimized);
        EXPECT_EQ(frame->IsMaximizedFlag(), row.maximized);
    }
    frame->show();
    EXPECT_FALSE(frame->close());
    EXPECT_FALSE(app->ClosingFlag());
}

TEST_F(MainFrame, ShowHideGoesThroughTheTrayOrMinimisesWithoutOne) {
    MakeFrame();
    frame->show();
    frame->OnCommand(kCmdShowHide);
    EXPECT_TRUE(frame->IsHiddenInTray());
    EXPECT_EQ(frame->FrameMenu(true)[0].text, QStringLiteral("Show"));
    frame->OnCommand(kCmdShowHide);
    EXPECT_FALSE(frame->IsHiddenInTray());
    EXPECT_EQ(chrome.calls, (std::vector<std::string>{"to tray", "from tray"}));
    EXPECT_EQ(frame->FrameMenu(true)[0].text, QStringLiteral("Hide"));

    chrome.tray = false;
    chrome.calls.clear();
    frame->OnCommand(kCmdShowHide);
    EXPECT_FALSE(frame->IsHiddenInTray());
    EXPECT_TRUE(frame->IsMinimizedFlag());
    EXPECT_TRUE(chrome.calls.empty());
}

TEST_F(MainFrame, TrayNotificationsAndBalloons) {
    MakeFrame();
    struct Row {
        int64_t code;
        int64_t result;
    } rows[] = {{1026, 1}, {1027, 1}, {1028, 1}, {1029, 1}, {0x0203, 0}, {0x0205, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        Message message(WM_MF_TRAY_NOTIFY, 462, row.code);
        EXPECT_EQ(frame->Handle().Send(std::move(message)).value_or(-1), row.result);
    }
    // The call manager's notices go to the tray; without one to the status line.
    frame->ShowBalloonTip("Disconnected", "Halyx", 1, 10);
    EXPECT_EQ(chrome.lastBalloon, "Disconnected");
    chrome.tray = false;
    frame->ShowBalloonTip("Connection failed", "Halyx", 3, 10);
    EXPECT_EQ(frame->Dialer().GetStatusText(), "Connection failed");
}

// A number meant for no pane in particular (a list dropped it on itself) goes to the pane that
// was active when it was last switched inactive, while connected.
TEST_F(MainFrame, ANumberForNoPaneInParticularGoesToTheLastActivePane) {
    MakeExchangeFrame();
    frame->show();
    auto& messenger = dynamic_cast<CHalyxMessengerWnd&>(*frame->MessengerPane());
    const auto handOver = [&](const std::string& number) {
        std::string text = number;
        frame->Handle().Send(Message(WM_MF_SET_PHONE_NUMBER, 0, kIdCallHistoryList, Payload(),
                                     Payload::Borrow(text)));
    };
    frame->ShowPane(kPaneSendIm, true);
    ASSERT_TRUE(messenger.IsActive());
    frame->ShowPane(kPaneHistory, true);
    ASSERT_FALSE(messenger.IsActive());
    ASSERT_EQ(frame->Client().LastActivePane(), &messenger);

    handOver("201");
    EXPECT_EQ(messenger.AddressBox()->Text(), "") << "not connected";
    SignIn();
    handOver("202");
    EXPECT_EQ(messenger.AddressBox()->Text(), "202");
}

TEST_F(MainFrame, TheFrameMenuShowsNoStatusWhileDisconnected) {
    MakeFrame();
    for (bool tray : {false, true}) {
        for (const MenuItemModel& item : frame->FrameMenu(tray)) {
            EXPECT_NE(item.id, kCmdStatusMenu);
        }
    }
}

}  // namespace

TEST_F(MainFrame, AnAlertsClickOpensTheMessengerAndPassesTheMessageOn) {
    CHistoryManager& history = *app->GetProfile()->GetHistoryManager();
    MessageRecord received;
    received.direction = 0;
    received.sender.storedText = "\"Ann\" <201@pbx.local>";
    received.sender.Parse();
    received.body = "hello";
    const uint64_t id = history.AddMessage(received);
    MakeFrame();
    frame->show();
    auto& messenger = dynamic_cast<CHalyxMessengerWnd&>(*frame->MessengerPane());
    ASSERT_FALSE(messenger.isVisible());

    frame->Handle().Send(Message(WM_SHOW_MESSENGER, id, 0));
    EXPECT_TRUE(messenger.isVisible());
    EXPECT_TRUE(messenger.IsActive());
    // Passed on to the messenger, which opens the sender's conversation.
    ASSERT_TRUE(
        QtTestApp::ProcessUntil([&] { return messenger.AddressBox()->Text() == "201@pbx.local"; }));
    EXPECT_EQ(history.GetSelectedParty(), "201@pbx.local");

    // The call manager's settings change deletes the message history through the messenger.
    frame->ReloadMessengerHistory();
    EXPECT_TRUE(history.GetMessages().empty());
}
