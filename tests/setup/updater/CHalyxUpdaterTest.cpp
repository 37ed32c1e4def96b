#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ManualClock.h"
#include "platform/MessageTarget.h"
#include "platform/qt/QtMessageLoop.h"
#include "setup/CHalyxUpdater.h"
#include "support/UpdateServer.h"
#include "support/qt/QtTestApp.h"
#include "update/UpdateSession.h"
#include "update/UpdateSteps.h"
#include "update/UpdaterStatus.h"

namespace {

using namespace std::chrono_literals;

// The main window as the updater sees it: the reports it receives, in order.
struct MainWindow {
    // Only update-result messages are recorded, in arrival order; every message returns 0.
    explicit MainWindow(MessageLoop& loop)
        : target(loop, [this](Message& m) -> int64_t {
              if (m.code == WM_MF_UPDATE_RESULT) {
                  reports.emplace_back(static_cast<int>(m.wParam), m.lParam);
              }
              return 0;
          }) {}

    // Runs the event loop until at least count reports have arrived. The result is what
    // ProcessUntil returns, and the tests assert on it.
    bool WaitReports(size_t count) {
        return QtTestApp::ProcessUntil([&] { return reports.size() >= count; });
    }

    std::vector<std::pair<int, int64_t>> reports;
    // Declared after reports, so the vector the callback appends to is built first.
    MessageTarget target;
};

// Looks a child up by object name; findChild gives null when no child has that name.
template <class T>
T* Find(QWidget& parent, const char* name) {
    return parent.findChild<T*>(name);
}

struct UpdaterFixture : ::testing::Test {
    // baseUrl and countdown default to empty and 0, for tests that need neither. Reports go to
    // main's handle, and key and IV come from shared test constants.
    std::unique_ptr<CHalyxUpdater> Make(MessageLoop& loop, MainWindow& main, UpdaterMode mode,
                                        const std::string& baseUrl = {}, int countdown = 0) {
        UpdaterRequest request;
        request.baseUrl = baseUrl;
        request.mode = mode;
        request.countdown = countdown;
        request.mainWindow = main.target.Handle();
        request.keyHex = kUpdateKeyHex;
        request.ivHex = kUpdateIvHex;
        CHalyxUpdater::Environment environment;
        environment.loop = &loop;
        environment.session = session;
        // The folder gets a trailing slash here and in LocalPath alike, so the download path the
        // tests check is computed from the same string.
        environment.appDataFolder = dir.path().toStdString() + "/";
        // This is the version the server's version= parameter is compared against in the check
        // tests.
        environment.ownVersion = "2.3.40.500";
        environment.productTitle = "Halyx Console";
        return std::make_unique<CHalyxUpdater>(request, environment);
    }
    std::string LocalPath() const { return UpdateSteps::LocalPath(dir.path().toStdString() + "/"); }

    QTemporaryDir dir;
    std::shared_ptr<UpdateSession> session = std::make_shared<UpdateSession>();
};

// A countdown of 5 shows OK(5). Each 1000 ms advance lowers it by one, and the button text follows
// while the window stays. After five ticks there is still no report. The sixth tick closes the
// window and reports kUpdateNow with lParam 0.
TEST_F(UpdaterFixture, CountdownDrivenByItsTimerUpdatesOnTheSixthTick) {
    ManualClock clock;
    QtMessageLoop loop(clock);
    MainWindow main(loop);
    auto updater = Make(loop, main, kUpdaterCountdown, {}, 5);
    updater->ShowWindow();
    ASSERT_TRUE(updater->HasWindow());
    auto* ok = Find<QPushButton>(*updater, "updaterUpdate");
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ("OK(5)", ok->text());
    EXPECT_EQ("Do you want to install the new version now?",
              Find<QLabel>(*updater, "updaterText")->text());
    EXPECT_EQ(QSize(350, 140), updater->size());
    for (int tick = 1; tick <= 5; ++tick) {
        SCOPED_TRACE(tick);
        clock.Advance(1000ms);
        // The manual clock only moves time; ProcessUntil lets the timer actually fire.
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return updater->Countdown() == 5 - tick; }));
        EXPECT_EQ(QString("OK(%1)").arg(5 - tick), ok->text());
        EXPECT_TRUE(updater->HasWindow());
    }
    EXPECT_TRUE(main.reports.empty());
    clock.Advance(1000ms);
    ASSERT_TRUE(main.WaitReports(1));
    EXPECT_FALSE(updater->HasWindow());
    EXPECT_EQ((std::vector<std::pair<int, int64_t>>{{kUpdateNow, 0}}), main.reports);
}

// For each mode, the update button, the cancel button and Abort each map to one result code. Abort
// gives not-required in both modes.
TEST_F(UpdaterFixture, ButtonsAndExitDecideEachModesResult) {
    QtMessageLoop loop;
    struct Row {
        const char* what;
        UpdaterMode mode;
        const char* action;  // "update", "cancel", "abort"
        int result;
    };
    const Row rows[] = {
        {"offer accepted", kUpdaterCheck, "update", kUpdateConfirmed},
        {"offer declined", kUpdaterCheck, "cancel", kUpdateNotRequired},
        {"offer open at exit", kUpdaterCheck, "abort", kUpdateNotRequired},
        {"countdown accepted", kUpdaterCountdown, "update", kUpdateNow},
        {"countdown declined", kUpdaterCountdown, "cancel", kUpdateOnExit},
        {"countdown open at exit", kUpdaterCountdown, "abort", kUpdateNotRequired},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MainWindow main(loop);
        auto updater = Make(loop, main, row.mode, {}, 5);
        updater->ShowWindow();
        // Enter and Escape decide nothing.
        QTest::keyClick(updater.get(), Qt::Key_Return);
        QTest::keyClick(updater.get(), Qt::Key_Escape);
        // Closing the window is ignored too: it still exists afterwards.
        updater->close();
        QCoreApplication::processEvents();
        ASSERT_TRUE(updater->HasWindow());
        const std::string action = row.action;
        if (action == "abort") {
            updater->Abort();
        } else {
            QTest::mouseClick(
                Find<QPushButton>(*updater, action == "update" ? "updaterUpdate" : "updaterCancel"),
                Qt::LeftButton);
        }
        ASSERT_TRUE(main.WaitReports(1));
        EXPECT_FALSE(updater->HasWindow());
        EXPECT_EQ((std::vector<std::pair<int, int64_t>>{{row.result, 0}}), main.reports);
        // A later button or exit changes nothing and reports nothing more.
        updater->OnUpdateButton();
        updater->Abort();
        QCoreApplication::processEvents();
        EXPECT_EQ(1u, main.reports.size());
    }
}

// Starts a local server with the same key before each test; LastError says why a start failed.
struct UpdaterAgainstServer : UpdaterFixture {
    void SetUp() override { ASSERT_TRUE(server.Start(kUpdateKeyHex)) << server.LastError(); }

    // Checks through a mode-0 instance, as the frame does, and hands back its report.
    std::pair<int, int64_t> Check(MessageLoop& loop, MainWindow& main,
                                  const std::string& behaviour) {
        auto updater = Make(loop, main, kUpdaterCheck, server.BaseUrl(behaviour));
        // Counting reports beforehand lets repeated checks on one MainWindow wait for the new one.
        const size_t before = main.reports.size();
        updater->StartCheck();
        EXPECT_TRUE(main.WaitReports(before + 1));
        EXPECT_FALSE(updater->HasWindow());
        return main.reports.back();
    }

    UpdateServer server;
};

TEST_F(UpdaterAgainstServer, CheckOffersTheNewVersion) {
    QtMessageLoop loop;
    MainWindow main(loop);
    EXPECT_EQ(std::make_pair(int(kUpdateNotRequired), int64_t{1}),
              Check(loop, main, "version=2.3.40.500"));
    EXPECT_EQ(std::make_pair(int(kUpdateConfigInvalid), int64_t{1}), Check(loop, main, "conf=404"));

    auto updater = Make(loop, main, kUpdaterCheck, server.BaseUrl("version=2.3.40.501"));
    updater->StartCheck();
    ASSERT_TRUE(main.WaitReports(3));
    EXPECT_EQ(std::make_pair(int(kUpdateAvailable), int64_t{1}), main.reports.back());
    updater->ShowWindow();
    EXPECT_EQ("The new version 2.3.40.501 of Halyx Console is available.",
              Find<QLabel>(*updater, "updaterText")->text());
    EXPECT_EQ("Your version is 2.3.40.500.", Find<QLabel>(*updater, "updaterVersion")->text());
    EXPECT_EQ("Update", Find<QPushButton>(*updater, "updaterUpdate")->text());
    EXPECT_EQ("Cancel", Find<QPushButton>(*updater, "updaterCancel")->text());
}

// Each row checks first. A 404 for the updater shows up as the check's own failure code, and that
// row ends there. Otherwise a download-mode instance shows progress and sends a second report:
// available when the digest matches, checksum mismatch when not. By then the bar is at 100 and the
// window is gone.
TEST_F(UpdaterAgainstServer, DownloadShowsProgressAndVerifies) {
    QtMessageLoop loop;
    struct Row {
        const char* behaviour;
        int result;
    };
    const Row rows[] = {
        {"version=2.3.40.501,size=400000", kUpdateAvailable},
        {"version=2.3.40.501,updater=wrongdigest", kUpdateChecksumMismatch},
        {"version=2.3.40.501,updater=404", -1},  // the check already says no
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        MainWindow main(loop);
        const auto checked = Check(loop, main, row.behaviour);
        if (row.result < 0) {
            EXPECT_EQ(kUpdateUpdaterDownloadFailed, checked.first);
            continue;
        }
        ASSERT_EQ(kUpdateAvailable, checked.first);
        auto updater = Make(loop, main, kUpdaterDownload, server.BaseUrl(row.behaviour));
        updater->ShowWindow();
        // Download mode opens narrower than countdown's 350 by 140.
        EXPECT_EQ(QSize(300, 140), updater->size());
        EXPECT_EQ("Downloading Halyx...", Find<QLabel>(*updater, "updaterText")->text());
        EXPECT_FALSE(Find<QPushButton>(*updater, "updaterUpdate")->isVisible());
        auto* bar = Find<QProgressBar>(*updater, "updaterProgress");
        ASSERT_TRUE(main.WaitReports(2));
        EXPECT_EQ(std::make_pair(row.result, int64_t{0}), main.reports.back());
        EXPECT_EQ(100, bar->value());
        EXPECT_FALSE(updater->HasWindow());
    }
}

// The stalled server never finishes, so the test waits until the bar reaches 30, when the partial
// file exists. Cancel reports download-canceled and exit reports not-required. Either way the
// partial file is deleted.
TEST_F(UpdaterAgainstServer, CancelOrExitDuringAStalledDownload) {
    QtMessageLoop loop;
    struct Row {
        const char* what;
        bool exit;
        int result;
    };
    const Row rows[] = {
        {"cancel", false, kUpdateDownloadCanceled},
        {"exit", true, kUpdateNotRequired},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MainWindow main(loop);
        const std::string behaviour = "version=2.3.40.501,updater=stall,size=300000";
        ASSERT_EQ(kUpdateAvailable, Check(loop, main, behaviour).first);
        auto updater = Make(loop, main, kUpdaterDownload, server.BaseUrl(behaviour));
        updater->ShowWindow();
        auto* bar = Find<QProgressBar>(*updater, "updaterProgress");
        ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return bar->value() >= 30; }));
        EXPECT_TRUE(std::filesystem::exists(LocalPath()));
        if (row.exit) {
            // The exit returns once the thread has stopped: the transfer ends with the flag.
            updater->Abort();
            EXPECT_FALSE(updater->HasWindow());
        } else {
            QTest::mouseClick(Find<QPushButton>(*updater, "updaterCancel"), Qt::LeftButton);
        }
        ASSERT_TRUE(main.WaitReports(2));
        EXPECT_EQ(std::make_pair(row.result, int64_t{0}), main.reports.back());
        EXPECT_FALSE(std::filesystem::exists(LocalPath()));
    }
}

// Abort right after StartCheck, against a stalled config, reports not-required with lParam 0
// first. No later report may claim an update.
TEST_F(UpdaterAgainstServer, ExitDuringACheckReportsOnceTheThreadIsDone) {
    QtMessageLoop loop;
    MainWindow main(loop);
    auto updater = Make(loop, main, kUpdaterCheck, server.BaseUrl("conf=stall"));
    updater->StartCheck();
    updater->Abort();
    ASSERT_TRUE(main.WaitReports(1));
    EXPECT_EQ(std::make_pair(int(kUpdateNotRequired), int64_t{0}), main.reports.front());
    // Releasing the instance waits for its thread, which the abort has stopped.
    updater.reset();
    QCoreApplication::processEvents();
    for (const auto& report : main.reports) {
        EXPECT_NE(kUpdateAvailable, report.first);
    }
}

}  // namespace
