#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramPanes.h"
#include "platform/ProcessLauncher.h"
#include "platform/qt/AppSettingsFile.h"
#include "shell/CHalyxApp.h"
#include "shell/CMainFrame.h"
#include "shell/FrameMenus.h"
#include "shell/FrameUpdateCheck.h"
#include "shell/UpdaterInstance.h"
#include "store/GeneralConfig.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/RecordingNotifier.h"
#include "support/qt/ThrowawayApp.h"

namespace {

struct Recorded {
    std::vector<UpdaterRequest> requests;
    int alive = 0;
    bool window = false;
};

class RecordingUpdater : public UpdaterInstance {
public:
    explicit RecordingUpdater(Recorded& r) : r_(r) { ++r_.alive; }
    ~RecordingUpdater() override { --r_.alive; }
    void StartCheck() override {}
    void ShowWindow() override { r_.window = true; }
    bool HasWindow() const override { return r_.window; }
    void Focus() override {}
    void Abort() override {}

private:
    Recorded& r_;
};

struct RecordingFactory : UpdaterFactory {
    explicit RecordingFactory(Recorded& r) : r_(r) {}
    std::unique_ptr<UpdaterInstance> Create(const UpdaterRequest& request) override {
        r_.requests.push_back(request);
        r_.window = false;
        return std::make_unique<RecordingUpdater>(r_);
    }
    Recorded& r_;
};

struct NoLauncher : ProcessLauncher {
    bool Start(const std::string&, const std::vector<std::string>&, const std::string&,
               std::string&) override {
        return false;
    }
};

// The whole console with its main frame and the program's panes, the update dialogs replaced by
// recording ones: the frame's timers, its window's messages and its exit reach the update side.
TEST(FrameUpdateWiring, TimersMessagesAndExitReachTheUpdateSide) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    Recorded recorded;
    NoLauncher launcher;
    CHalyxApp::Setup setup = ThrowawayAppSetup(root);
    setup.programFolder = root + "/bin";
    setup.launcher = &launcher;
    setup.createFrame = true;
    setup.panes = ProgramPanes();
    setup.makeUpdaters = [&recorded](CHalyxApp&) -> std::unique_ptr<UpdaterFactory> {
        return std::make_unique<RecordingFactory>(recorded);
    };
    CHalyxApp app(setup);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, frame->Updates());
    AppSettingsFile settings(setup.settingsPath);

    // The call manager starts timer 8 after the first connection outcome while this holds.
    EXPECT_TRUE(frame->WantsBalloonTimer());
    frame->OnTimer(CMainFrame::kTimerUpdateCheck);
    ASSERT_EQ(1u, recorded.requests.size());
    const UpdaterRequest check = recorded.requests[0];
    EXPECT_EQ(kUpdaterCheck, check.mode);
    EXPECT_EQ(std::string(GeneralConfig::kDefaultUpdateServer) + GeneralConfig::kDownloadPath,
              check.baseUrl);

    // The check's report reaches the frame's window: the automatic check stays quiet.
    ASSERT_TRUE(check.mainWindow.Post(WM_MF_UPDATE_RESULT, 9, 1));
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return recorded.alive == 0; }));
    EXPECT_FALSE(frame->WantsBalloonTimer());

    // The operator's check finds an update: its offer is open and the exit waits for it.
    frame->OnCheckForUpdates();
    ASSERT_EQ(2u, recorded.requests.size());
    check.mainWindow.Post(WM_MF_UPDATE_RESULT, 8, 1);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return recorded.window; }));
    frame->OnExit();
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.ClosingFlag());

    // The download dialog and then the countdown; "later" records the update for the exit.
    check.mainWindow.Post(WM_MF_UPDATE_RESULT, 10, 0);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return recorded.requests.size() == 3; }));
    EXPECT_EQ(kUpdaterDownload, recorded.requests[2].mode);
    check.mainWindow.Post(WM_MF_UPDATE_RESULT, 8, 0);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return recorded.requests.size() == 4; }));
    EXPECT_EQ(kUpdaterCountdown, recorded.requests[3].mode);
    check.mainWindow.Post(WM_MF_UPDATE_RESULT, 15, 0);
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return recorded.alive == 0; }));
    EXPECT_EQ(1, settings.GetInt("Update", "Pending", -1));
    EXPECT_EQ(0, settings.GetInt("Update", "Restart", -1));
    app.ExitInstance();
}

// On a desktop without a tray, the automatic check's news of a new version reaches the desktop's
// notification service, and opening that notice offers the update, as the balloon's click does.
TEST(FrameUpdateWiring, WithoutATrayANewVersionIsADesktopNoticeThatOffersTheUpdate) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    Recorded recorded;
    NoLauncher launcher;
    CHalyxApp::Setup setup = ThrowawayAppSetup(root);
    setup.programFolder = root + "/bin";
    setup.launcher = &launcher;
    setup.createFrame = true;
    setup.panes = ProgramPanes();
    setup.makeUpdaters = [&recorded](CHalyxApp&) -> std::unique_ptr<UpdaterFactory> {
        return std::make_unique<RecordingFactory>(recorded);
    };
    CHalyxApp app(setup);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(nullptr, frame);
    ASSERT_FALSE(frame->TrayIcon() != nullptr && frame->TrayIcon()->IsInTray())
        << "the test's desktop has no tray";
    auto* desktop = dynamic_cast<RecordingNotifier*>(frame->Notifier());
    ASSERT_NE(nullptr, desktop);

    frame->OnTimer(CMainFrame::kTimerUpdateCheck);
    ASSERT_EQ(1u, recorded.requests.size());
    ASSERT_TRUE(recorded.requests[0].mainWindow.Post(WM_MF_UPDATE_RESULT, 8, 1));
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !desktop->notices.empty(); }));
    EXPECT_EQ(DesktopNotifier::Kind::Update, desktop->notices[0].kind);
    EXPECT_NE(-1, desktop->notices[0].text.indexOf("new version", 0, Qt::CaseInsensitive))
        << desktop->notices[0].text.toStdString();

    desktop->Open(DesktopNotifier::Kind::Update);
    ASSERT_EQ(2u, recorded.requests.size());
    EXPECT_EQ(kUpdaterCheck, recorded.requests[1].mode);
    app.ExitInstance();
}

// A console without the self-update client (a distribution's build) neither offers the update
// check in its menus nor runs the automatic one.
TEST(FrameUpdateWiring, AConsoleWithoutTheUpdateClientOffersAndRunsNoCheck) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    NoLauncher launcher;
    CHalyxApp::Setup setup = ThrowawayAppSetup(root);
    setup.programFolder = root + "/bin";
    setup.launcher = &launcher;
    setup.createFrame = true;
    setup.panes = ProgramPanes();
    CHalyxApp app(setup);
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(nullptr, frame->Updates());
    for (bool forTray : {false, true}) {
        SCOPED_TRACE(forTray ? "tray menu" : "caption menu");
        const std::vector<MenuItemModel> items = frame->FrameMenu(forTray);
        ASSERT_FALSE(items.empty());
        for (const MenuItemModel& item : items) {
            EXPECT_NE(kCmdCheckForUpdates, item.id);
        }
    }
    // The timer the call manager starts after the first connection finds nothing to run.
    frame->OnTimer(CMainFrame::kTimerUpdateCheck);
    frame->OnCheckForUpdates();
    EXPECT_EQ(nullptr, frame->Updates());
    app.ExitInstance();
}

}  // namespace
