/*
 * Tests the console's main frame against a real application built in a temporary folder, with a
 * recording notification area in place of the system tray. SetUp gives each test a fresh profile
 * and settings file. Each test then creates the frame, either through MakeFrame or directly with a
 * pane factory, and drives it by calling its handlers directly: OnTimer, OnCommand,
 * OnPowerBroadcast, OnSysCommand and the drag-drop and tray messages. The checks cover timers,
 * connection state, pane layout, menus and what reached the tray. TearDown must undo the
 * process-wide fade strength and setup-window factory before destroying the frame and then exiting
 * the app, or they carry into the next test.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TrayDoubles.h"
#include "calls/CCallManager.h"
#include "calls/DialerServices.h"
#include "shell/AnimatedBlit.h"
#include "shell/CDimWnd.h"
#include "shell/CHalyxApp.h"
#include "shell/CHalyxMenu.h"
#include "shell/CMainFrame.h"
#include "shell/CPlaceholderPane.h"
#include "shell/FrameChrome.h"
#include "shell/FrameClientArea.h"
#include "shell/FrameIds.h"
#include "shell/FrameMenus.h"
#include "shell/MainFrameMessages.h"
#include "shell/PaneKind.h"
#include "shell/SetupWindows.h"
#include "shell/WatchSummary.h"
#include "store/HudConfig.h"
#include "store/WinConfig.h"
#include "store/WinLayout.h"
#include "store/WinProfile.h"
#include "support/RefusingPort.h"
#include "support/qt/QtTestApp.h"

namespace {

// A dialer the program would bring: it counts the numbers it is handed.
class CountingDialer final : public CPlaceholderPane {
public:
    CountingDialer() : CPlaceholderPane(kPanePhone) {}
    // Records the number instead of dialling and reports 1. The other two arguments are ignored.
    int SetPhoneNumber(const std::string& number, const std::string&, int) override {
        numbers.push_back(number);
        return 1;
    }
    std::vector<std::string> numbers;
};

// A settings sheet that stays open while the flag says so.
class OpenSetupWindows final : public SetupWindows {
public:
    // Keeps a reference to the test's flag, so the test can later close the sheet by clearing the
    // flag; the flag must outlive this object.
    explicit OpenSetupWindows(bool& open) : open_(open) {}
    void OnSettings() override { open_ = true; }
    void OnShowWizard() override {}
    void OnAbout() override {}
    // The exit command asks this before it starts shutting down. Only OnSettings and this method
    // touch the flag.
    bool IsWindowOpen() const override { return open_; }

private:
    bool& open_;
};

class MainFrame : public ::testing::Test {
protected:
    // Every path lies inside the temporary directory. Keys use the file-only backend and message
    // boxes are swallowed, so nothing blocks or touches the real user. createFrame is false so
    // that tests can adjust the profile before building the frame themselves.
    void SetUp() override {
        const std::string root = dir.path().toStdString();
        std::filesystem::create_directories(root + "/run");
        CHalyxApp::Setup setup;
        setup.appDataFolder = root + "/data/Quorvel Technologies/Halyx/";
        setup.runtimeFolder = root + "/run";
        setup.settingsPath = root + "/Halyx Console.ini";
        setup.programFolder = root;
        setup.localeName = "en_US.UTF-8";
        setup.keyBackend = ProfileKeyStore::Backend::FileOnly;
        setup.messageBox = [](const std::string&) {};
        setup.createFrame = false;
        app = std::make_unique<CHalyxApp>(setup);
        // An ASSERT inside SetUp stops the test before its body runs if the app fails to start.
        ASSERT_TRUE(app->InitInstance());
    }
    void TearDown() override {
        // The shut-down's fade leaves the process-wide strength lowered.
        CrossFadeStrength = 255;
        // Clears any stub factory so it cannot reach the next test's frame.
        SetupWindows::SetFactory({});
        // The frame was constructed from the app, so it is destroyed before the app exits.
        frame.reset();
        app->ExitInstance();
        app.reset();
    }

    void MakeFrame() {
        frame = std::make_unique<CMainFrame>(*app);
        // Installed before Create, so every tray call made during creation already lands in
        // `area`.
        frame->SetNotificationArea(std::make_unique<RecordingArea>(area));
        ASSERT_TRUE(frame->Create());
    }
    // A stopped timer reports a negative interval.
    bool IsTimerRunning(uint32_t id) const { return frame->FrameTimerInterval(id) >= 0; }

    ConnectionStatus& Link() { return frame->CallManager()->Connection(); }

    QTemporaryDir dir;
    std::unique_ptr<CHalyxApp> app;
    std::unique_ptr<CMainFrame> frame;
    RecordingArea::State area;
};

TEST_F(MainFrame, CreatesItsPanesByIdRegistersThemInOrderAndLaysThemOut) {
    CountingDialer* dialer = nullptr;
    PaneFactory panes;
    // The factory hands out the pointer it made, so the test can check the frame keeps and
    // registers that very object.
    panes.dialer = [&dialer](CMainFrame&) {
        auto made = std::make_unique<CountingDialer>();
        dialer = made.get();
        return made;
    };
    frame = std::make_unique<CMainFrame>(*app, panes);
    ASSERT_TRUE(frame->Create());
    frame->show();

    ASSERT_EQ(frame->DialerPane(), dialer);
    // Panes are registered as contacts, dialer, history, messenger, voice mail, and each carries
    // its matching control id.
    const std::vector<CConsoleWndBase*> paneList = frame->Client().Panes();
    const std::vector<CConsoleWndBase*> expectedList{frame->ContactsPane(), dialer,
                                                     frame->HistoryPane(), frame->MessengerPane(),
                                                     frame->VoiceMailPane()};
    EXPECT_EQ(paneList, expectedList);
    const std::vector<int> ids{kIdContacts, kIdDialer, kIdHistory, kIdMessenger, kIdVoiceMail};
    for (size_t i = 0; i < paneList.size(); ++i) {
        EXPECT_EQ(ControlIdOf(paneList[i]), ids[i]);
    }
    // Listeners come in a different order from the panes: contacts is registered last.
    const std::vector<CallManagerListener*> listeners{
        dialer, frame->HistoryPane(), frame->MessengerPane(), frame->VoiceMailPane(),
        frame->ContactsPane()};
    EXPECT_EQ(frame->CallManager()->Listeners(), listeners);

    // A fresh profile shows the phone alone, at its minimum size in the first site.
    EXPECT_TRUE(dialer->isVisible());
    EXPECT_FALSE(frame->HistoryPane()->isVisible());
    EXPECT_EQ(dialer->geometry(), QRect(0, 0, 300, 210));
    // The watch view starts 6 pixels past the phone's 300-pixel width: 300 + 6 = 306.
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
    // The history pane sits one 6-pixel gap under the phone's 210-pixel height: 210 + 6 = 216.
    EXPECT_EQ(frame->HistoryPane()->geometry().top(), 216);
    EXPECT_TRUE(frame->HistoryPane()->IsActive());
    EXPECT_FALSE(dialer->IsActive());

    // Not connected: no target takes a dragged number.
    DragRecord record;
    record.target = dialer;
    record.payload = std::make_unique<CDragDropText>("201");
    // Without a connection, drag-over returns 0 and the drop that follows hands the dialer
    // nothing.
    EXPECT_EQ(frame->OnDragDropMessage({UM_DD_DRAGOVER, 0, &record, nullptr}), 0);
    frame->OnDragDropMessage({UM_DD_DRAGDROP, kIdDialer, &record, nullptr});
    EXPECT_TRUE(dialer->numbers.empty());
}

TEST_F(MainFrame, StartsItsConnectAndMouseTimersAndConnectsOnTimerFour) {
    // The exchange port refuses connections, so the attempt timer 4 starts must end disconnected.
    RefusingPort exchange;
    HudConfig& hud = app->GetProfile()->GetConfig()->GetHudConfig();
    hud.serverAddress = "127.0.0.1";
    hud.serverPort = exchange.Port();
    hud.initialSetup = 0;
    MakeFrame();
    EXPECT_TRUE(IsTimerRunning(CMainFrame::kTimerConnect));
    EXPECT_TRUE(IsTimerRunning(CMainFrame::kTimerMouseOutside));
    // Creation has already counted one reconnect attempt.
    EXPECT_EQ(Link().ReconnectAttempts(), 1);

    // The profile was set up already: timer 4 switches reconnection on and connects.
    Link().DisableAutoReconnect();
    frame->OnTimer(CMainFrame::kTimerConnect);
    EXPECT_FALSE(IsTimerRunning(CMainFrame::kTimerConnect));
    EXPECT_TRUE(Link().AutoReconnect());
    EXPECT_EQ(Link().State(), ConnectionState::Connecting);
    // Pumps events until the refused connection falls back to disconnected.
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return Link().IsDisconnected(); }));
}

TEST_F(MainFrame, SuspendDisconnectsWithoutReconnectingAndResumeConnectsASecondLater) {
    MakeFrame();
    // Stops the reconnect timer and counts one attempt, so only the power handler changes the
    // timers and the counter afterwards.
    frame->KillReconnectTimer();
    Link().CountReconnectAttempt();

    frame->OnPowerBroadcast(CMainFrame::kPowerSuspend);
    EXPECT_FALSE(IsTimerRunning(CMainFrame::kTimerMouseOutside));
    EXPECT_FALSE(IsTimerRunning(CMainFrame::kTimerConnect));
    EXPECT_FALSE(Link().AutoReconnect());
    EXPECT_EQ(Link().ReconnectAttempts(), 1);
    EXPECT_TRUE(Link().IsDisconnected());

    // The sign-out had not finished when the system slept.
    Link().BeginDisconnecting(true);
    frame->OnPowerBroadcast(CMainFrame::kPowerBatteryLow);
    EXPECT_FALSE(IsTimerRunning(CMainFrame::kTimerConnect));
    frame->OnPowerBroadcast(CMainFrame::kPowerResumeAutomatic);
    EXPECT_TRUE(Link().IsDisconnected());
    EXPECT_TRUE(Link().AutoReconnect());
    EXPECT_TRUE(IsTimerRunning(CMainFrame::kTimerConnect));
    EXPECT_TRUE(IsTimerRunning(CMainFrame::kTimerMouseOutside));
}

TEST_F(MainFrame, ExitIsRefusedWhileASettingsWindowIsOpen) {
    bool open = true;
    SetupWindows::SetFactory(
        [&open](const SetupWindows::Context&) { return std::make_unique<OpenSetupWindows>(open); });
    MakeFrame();
    // The open sheet refuses the exit: the closing flag stays 0, no shut-down timer starts and the
    // tray icon stays visible.
    frame->OnCommand(kCmdExit);
    EXPECT_EQ(app->ClosingFlag, 0);
    EXPECT_FALSE(IsTimerRunning(CMainFrame::kTimerShutDown));
    EXPECT_TRUE(area.visible);

    open = false;
    frame->OnCommand(kCmdExit);
    EXPECT_EQ(app->ClosingFlag, 1);
    EXPECT_TRUE(IsTimerRunning(CMainFrame::kTimerShutDown));
}

// The shut-down as the call manager's state moves on: each tick either waits or saves.
TEST_F(MainFrame, ShutDownWaitsForTheDisconnectThenSavesAndCloses) {
    MakeFrame();
    frame->show();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return frame->isVisible(); }));
    // Replaces the dimmer's fade callbacks with no-ops, so the dimmer appears at once without
    // animating.
    frame->Dimmer().SetFadeFrames({[] {}, [](auto) {}});
    frame->OnCommand(kCmdExit);
    EXPECT_EQ(app->ClosingFlag, 1);
    EXPECT_FALSE(area.visible);
    // The exit counts one more attempt than creation did and switches reconnection off.
    EXPECT_EQ(Link().ReconnectAttempts(), 2);
    EXPECT_FALSE(Link().AutoReconnect());
    EXPECT_FALSE(IsTimerRunning(CMainFrame::kTimerMouseOutside));
    EXPECT_TRUE(frame->Dimmer().isVisible());
    EXPECT_TRUE(frame->Dimmer().IsPainted());
    EXPECT_EQ(frame->Dimmer().Text(), QStringLiteral("Closing connections..."));
    // A second exit changes nothing.
    area.visible = true;
    frame->OnCommand(kCmdExit);
    EXPECT_TRUE(area.visible);

    // Two ticks while still disconnecting leave the shut-down timer running. The tick after the
    // link is marked disconnected saves and stops it.
    struct Step {
        const char* name;
        int32_t state;
        bool saved;
    } steps[] = {
        {"still signing out", ConnectionState::Disconnecting, false},
        {"again", ConnectionState::Disconnecting, false},
        {"signed out", ConnectionState::Disconnected, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.state == ConnectionState::Disconnecting) {
            Link().BeginDisconnecting(true);
        } else {
            Link().MarkDisconnected();
        }
        frame->OnTimer(CMainFrame::kTimerShutDown);
        EXPECT_EQ(frame->IsSaved(), step.saved);
        EXPECT_EQ(IsTimerRunning(CMainFrame::kTimerShutDown), !step.saved);
    }
    EXPECT_EQ(frame->Dimmer().Text(), QStringLiteral("Saving configuration..."));
    // After saving, both the frame and the dimmer are hidden.
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(frame->Dimmer().isVisible());
    // The close the shut-down posted is carried out.
    EXPECT_TRUE(QtTestApp::ProcessUntil([&] { return !frame->isVisible(); }));
}

TEST_F(MainFrame, ShutDownSavesWithinItsBoundWhenTheExchangeNeverAnswers) {
    MakeFrame();
    frame->setGeometry(40, 50, 700, 560);
    const QRect placed = frame->geometry();
    frame->OnCommand(kCmdExit);
    Link().BeginDisconnecting(true);
    // With the link stuck in disconnecting, ticks 1 to kShutDownLimitTicks - 1 all wait. The tick
    // at the limit saves anyway and stops the timer.
    for (int tick = 1; tick < CMainFrame::kShutDownLimitTicks; ++tick) {
        frame->OnTimer(CMainFrame::kTimerShutDown);
        ASSERT_FALSE(frame->IsSaved()) << tick;
    }
    frame->OnTimer(CMainFrame::kTimerShutDown);
    EXPECT_TRUE(frame->IsSaved());
    EXPECT_FALSE(IsTimerRunning(CMainFrame::kTimerShutDown));

    // The next start finds the window where it was left.
    frame.reset();
    app->ExitInstance();
    app.reset();
    SetUp();
    // The layout stores edges rather than a size. A window at left 40 that is 700 wide is stored
    // with right 740, and right - left gives the width back.
    const Rect& r = app->GetProfile()->GetLayout().mainRect;
    EXPECT_EQ(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), placed);
}

TEST_F(MainFrame, ClosingTheWindowDoesNothingUntilTheExitCommand) {
    MakeFrame();
    // Close is swallowed, while minimize, restore and maximize pass through. Minimizing a
    // maximized window keeps the maximized flag, so the next restore returns it maximized.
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
        EXPECT_EQ(frame->IsMaximized(), row.maximized);
    }
    frame->show();
    // The close request is refused outright and no shut-down begins.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(app->ClosingFlag, 0);
}

TEST_F(MainFrame, ShowHideGoesThroughTheTrayOrMinimisesWithoutOne) {
    MakeFrame();
    frame->show();
    // With a tray icon present, show/hide hides into the tray and the first menu entry switches to
    // "Show".
    frame->OnCommand(kCmdShowHide);
    EXPECT_TRUE(frame->IsHiddenInTray());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->FrameMenu(true)[0].text, QStringLiteral("Show"));
    frame->OnCommand(kCmdShowHide);
    EXPECT_FALSE(frame->IsHiddenInTray());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->FrameMenu(true)[0].text, QStringLiteral("Hide"));
    // The entry is the default only in the tray's menu, true here, and not in the window's own
    // menu.
    EXPECT_TRUE(frame->FrameMenu(true)[0].isDefault);
    EXPECT_FALSE(frame->FrameMenu(false)[0].isDefault);

    // The icon left the notification area: the window is minimised instead of lost.
    frame->TrayIcon()->HideIcon();
    frame->OnCommand(kCmdShowHide);
    EXPECT_FALSE(frame->IsHiddenInTray());
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_TRUE(frame->IsMinimizedFlag());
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
    ASSERT_EQ(area.shown.size(), 1u);
    EXPECT_EQ(area.shown[0].text, QStringLiteral("Disconnected"));
    frame->TrayIcon()->HideIcon();
    frame->ShowBalloonTip("Connection failed", "Halyx", 3, 10);
    EXPECT_EQ(area.shown.size(), 1u);
    EXPECT_EQ(frame->Dialer().GetStatusText(), "Connection failed");
}

TEST_F(MainFrame, TheFrameMenuShowsNoStatusWhileDisconnected) {
    MakeFrame();
    for (bool tray : {false, true}) {
        // The status submenu is missing from both the tray menu and the window menu while no
        // connection exists.
        for (const MenuItemModel& item : frame->FrameMenu(tray)) {
            EXPECT_NE(item.id, kCmdStatusMenu);
        }
    }
}

}  // namespace
