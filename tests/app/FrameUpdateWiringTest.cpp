#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramPanes.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "frame/FrameUpdateCheck.h"
#include "platform/ProcessLauncher.h"
#include "platform/qt/AppSettingsFile.h"
#include "profile/GeneralConfig.h"
#include "start/CHalyxApp.h"
#include "start/UpdaterInstance.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/RecordingNotifier.h"
#include "support/qt/RecordingTray.h"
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

// The whole console with its main frame and the program's panes over a throwaway folder, its
// update dialogs recording what they are asked, and an updater program beside it that is never
// started.
class FrameUpdateWiring : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string root = dir.path().toStdString();
        std::filesystem::create_directories(root + "/bin");
        std::ofstream(root + "/bin/updater") << "#!/bin/sh\n";
        std::filesystem::permissions(root + "/bin/updater", std::filesystem::perms::owner_all);
        setup = ThrowawayAppSetup(root);
        setup.programFolder = root + "/bin";
        setup.launcher = &launcher;
        setup.createFrame = true;
        setup.panes = ProgramPanes();
        setup.makeUpdaters = [this](CHalyxApp&) -> std::unique_ptr<UpdaterFactory> {
            return std::make_unique<RecordingFactory>(recorded);
        };
        app = std::make_unique<CHalyxApp>(setup);
        ASSERT_TRUE(app->InitInstance());
        frame = app->MainFrame();
        ASSERT_NE(nullptr, frame);
    }
    void TearDown() override {
        if (app) {
            app->ExitInstance();
        }
    }

    QTemporaryDir dir;
    Recorded recorded;
    NoLauncher launcher;
    CHalyxApp::Setup setup;
    std::unique_ptr<CHalyxApp> app;
    CMainFrame* frame = nullptr;
};

// The whole console with its main frame and the program's panes, the update dialogs replaced by
// recording ones: the frame's timers, its window's messages and its exit reach the update side.
TEST_F(FrameUpdateWiring, TimersMessagesAndExitReachTheUpdateSide) {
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
    EXPECT_FALSE(app->ClosingFlag());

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
}

// What the message box the console opened showed; it is answered with OK.
struct SeenUpdateBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
};

// The next message box the console opens, read and closed from inside its own loop.
void ReadTheNextBox(QObject* owner, std::vector<SeenUpdateBox>& seen) {
    auto* watch = new QTimer(owner);
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        seen.push_back({box->icon(), box->text()});
        watch->stop();
        watch->deleteLater();
        box->accept();
    });
    watch->start();
}

// The operator's own update checks answer in a message box: a check that failed warns, one that
// found nothing newer informs.
TEST_F(FrameUpdateWiring, AFailedCheckWarnsAndANeedlessOneInforms) {
    // The automatic check has had its quiet answer: what follows is the operator's.
    frame->OnTimer(CMainFrame::kTimerUpdateCheck);
    ASSERT_EQ(1u, recorded.requests.size());
    const TargetHandle window = recorded.requests[0].mainWindow;
    ASSERT_TRUE(window.Post(WM_MF_UPDATE_RESULT, 9, 1));
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return recorded.alive == 0; }));

    struct Row {
        const char* what;
        int status;
        QMessageBox::Icon icon;
        const char* text;
    };
    const Row rows[] = {
        {"no server", 1, QMessageBox::Warning,
         "The check for updates failed. The update server could not be reached."},
        {"no valid description", 7, QMessageBox::Warning,
         "The check for updates failed. The update description is not valid."},
        {"nothing newer", 9, QMessageBox::Information,
         "You already have the latest version of Halyx installed."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<SeenUpdateBox> seen;
        frame->OnCheckForUpdates();
        ASSERT_EQ(1, recorded.alive);
        ReadTheNextBox(frame, seen);
        ASSERT_TRUE(window.Post(WM_MF_UPDATE_RESULT, row.status, 1));
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(seen[0].icon, row.icon);
        EXPECT_EQ(seen[0].text.toStdString(), row.text);
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return recorded.alive == 0; }));
    }
}

// A console without an updater program beside it accepts no update: it says so and keeps
// running, whether the operator chose to update now or at exit.
TEST_F(FrameUpdateWiring, WithoutAnUpdaterProgramAnAcceptedUpdateKeepsTheConsoleRunning) {
    std::filesystem::remove(setup.programFolder + "/updater");
    AppSettingsFile settings(setup.settingsPath);
    for (const int decision : {14, 15}) {  // update now, update at exit
        SCOPED_TRACE(decision);
        frame->OnCheckForUpdates();
        ASSERT_EQ(1, recorded.alive);
        const TargetHandle window = recorded.requests.back().mainWindow;
        std::vector<SeenUpdateBox> seen;
        ReadTheNextBox(frame, seen);
        ASSERT_TRUE(window.Post(WM_MF_UPDATE_RESULT, decision, 0));
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(QMessageBox::Warning, seen[0].icon);
        EXPECT_EQ(
            "No update program lies beside the console to install the update: nothing is "
            "installed, and the console keeps running.",
            seen[0].text.toStdString());
        EXPECT_FALSE(app->ClosingFlag());
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(0, settings.GetInt("Update", "Pending", -1));
    }
}

// On a desktop without a tray, the automatic check's news of a new version reaches the desktop's
// notification service, and opening that notice offers the update, as the balloon's click does.
TEST_F(FrameUpdateWiring, WithoutATrayANewVersionIsADesktopNoticeThatOffersTheUpdate) {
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
}

// With a tray the new version is its balloon alone, also while the window is minimised: a tray on
// the session bus sends the balloon as a desktop notice itself, so a notice of ours would be a
// second one.
TEST_F(FrameUpdateWiring, WithATrayANewVersionIsTheBalloonAlone) {
    RecordingTray tray;
    frame->SetTrayHooks(&tray);
    auto* desktop = dynamic_cast<RecordingNotifier*>(frame->Notifier());
    ASSERT_NE(nullptr, desktop);
    frame->showMinimized();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return frame->isMinimized(); }));

    frame->OnTimer(CMainFrame::kTimerUpdateCheck);
    ASSERT_EQ(1u, recorded.requests.size());
    ASSERT_TRUE(recorded.requests[0].mainWindow.Post(WM_MF_UPDATE_RESULT, 8, 1));
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !tray.lastBalloon.empty(); }));
    EXPECT_EQ("New version is available", tray.lastBalloon);
    EXPECT_TRUE(desktop->notices.empty());
    frame->SetTrayHooks(nullptr);
}

// A console without the self-update client (a distribution's build) neither offers the update
// check in its menus nor runs the automatic one.
TEST(FrameWithoutUpdates, OffersAndRunsNoCheck) {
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
