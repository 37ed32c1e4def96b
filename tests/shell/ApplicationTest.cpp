#include <gtest/gtest.h>

#include <QApplication>
#include <QLocalSocket>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "contacts/CContactStore.h"
#include "history/CHistoryManager.h"
#include "platform/InstanceLock.h"
#include "platform/MessageLoop.h"
#include "platform/MessageTarget.h"
#include "platform/ProcessLauncher.h"
#include "platform/StringTable.h"
#include "platform/qt/AppSettingsFile.h"
#include "platform/qt/QtTranslations.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"
#include "start/ExitCodes.h"
#include "start/HandOverChannel.h"
#include "store/SQLiteDatabase.h"
#include "support/LogTail.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ThrowawayApp.h"

namespace {

// Records the programs it is asked to start.
struct RecordingLauncher : ProcessLauncher {
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
        std::string folder;
    };
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& folder, std::string&) override {
        starts.push_back({program, arguments, folder});
        return true;
    }
    std::vector<struct Start> starts;
};

// A console's folders in a temporary place: data, markers, settings and the program's folder.
struct ConsoleFolders : ::testing::Test {
    void SetUp() override {
        std::filesystem::create_directories(dir.path().toStdString() + "/run");
        std::filesystem::create_directories(dir.path().toStdString() + "/bin");
    }
    // A console started in another locale chose its language for the whole process.
    void TearDown() override {
        strings::SetUiLanguage(strings::kEnglish);
        QtTranslations::Use(strings::kEnglish);
    }
    CHalyxApp::Setup MakeSetup() {
        const std::string root = dir.path().toStdString();
        CHalyxApp::Setup setup = ThrowawayAppSetup(root);
        setup.programFolder = root + "/bin";
        setup.launcher = &launcher;
        setup.messageBox = [this](const std::string& text) { messages.push_back(text); };
        return setup;
    }
    std::string Updater() const { return dir.path().toStdString() + "/bin/updater"; }

    QTemporaryDir dir;
    RecordingLauncher launcher;
    std::vector<std::string> messages;
};

TEST_F(ConsoleFolders, StartUpMakesTheFoldersTheLogAndTheDefaultProfile) {
    CHalyxApp app(MakeSetup());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(messages.empty());
    ASSERT_NE(nullptr, app.GetProfile());
    EXPECT_EQ("lumo", app.GetProfile()->GetLoggedUser());
    std::istringstream log(WrittenLog(app.GetAppDataFolder() + "Logs/halyx.log"));
    std::string first;
    std::getline(log, first);
    EXPECT_NE(std::string::npos, first.find("-> Running on ")) << first;
    // The stored rectangle now lies on the work area and is large enough.
    const Rect r = app.GetProfile()->GetLayout().mainRect;
    EXPECT_GE(r.right - r.left, 640);
    EXPECT_GE(r.bottom - r.top, 540);
    EXPECT_EQ(0, AppSettingsFile(MakeSetup().settingsPath).GetInt("Update", "Restart", 1));
    EXPECT_EQ(0, app.ExitInstance());
}

TEST_F(ConsoleFolders, ASecondConsoleSaysSoAndLeavesThePendingUpdateAlone) {
    std::ofstream(Updater()) << "#!/bin/sh\n";
    CHalyxApp first(MakeSetup());
    ASSERT_TRUE(first.InitInstance());
    AppSettingsFile(MakeSetup().settingsPath).SetInt("Update", "Pending", 1);

    for (const char* locale : {"en_GB.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        messages.clear();
        CHalyxApp::Setup setup = MakeSetup();
        setup.localeName = locale;
        CHalyxApp second(setup);
        EXPECT_FALSE(second.InitInstance());
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ(std::string(locale).starts_with("fr")
                      ? "Une autre instance est déjà en cours d'exécution"
                      : "Another instance is already running",
                  messages[0]);
        EXPECT_EQ(kExitAlreadyRunning, second.ExitInstance());
    }
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_EQ(1, AppSettingsFile(MakeSetup().settingsPath).GetInt("Update", "Pending", 0));

    // The console that runs hands it over at its exit (one built with the self-update client).
    EXPECT_EQ(0, first.ExitInstance());
    EXPECT_EQ(HALYX_UPDATER ? 1u : 0u, launcher.starts.size());
}

// A second start whose number cannot be handed over (here: there is no runtime folder, so no
// door) says in its box that this number was not handed over, not only that a console runs.
TEST_F(ConsoleFolders, ANumberNotHandedOverIsNamedInTheBox) {
    CHalyxApp::Setup firstSetup = MakeSetup();
    firstSetup.runtimeFolder.clear();
    CHalyxApp first(firstSetup);
    ASSERT_TRUE(first.InitInstance());

    CHalyxApp::Setup setup = MakeSetup();
    setup.runtimeFolder.clear();
    setup.number = "201";
    CHalyxApp second(setup);
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Another console is already running on this profile. The number 201 "
                            "was not handed over to it: dial it there."});
    EXPECT_EQ(kExitAlreadyRunning, second.ExitInstance());
    EXPECT_EQ(0, first.ExitInstance());
}

TEST_F(ConsoleFolders, AConsoleStartedWhileTheUpdaterRunsEndsSilently) {
    const CHalyxApp::Setup setup = MakeSetup();
    InstanceLock updater(InstanceLock::PathFor(setup.runtimeFolder, CHalyxApp::kUpdaterMarker));
    ASSERT_EQ(InstanceLock::Result::Taken, updater.Acquire());
    CHalyxApp app(setup);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(kExitUpdaterRunning, app.ExitInstance());
    updater.Release();

    // The console keeps no updater marker of its own: the updater can take it while the console
    // still runs down.
    CHalyxApp running(setup);
    ASSERT_TRUE(running.InitInstance());
    EXPECT_FALSE(InstanceLock::IsHeldElsewhere(
        InstanceLock::PathFor(setup.runtimeFolder, CHalyxApp::kUpdaterMarker)));
    running.ExitInstance();
}

TEST_F(ConsoleFolders, OneProfileRunsOneConsoleWhateverItsRuntimeFolder) {
    // Another login session, or a home shared between machines: the same profile, another
    // runtime folder.
    const std::string otherRuntime = dir.path().toStdString() + "/run-elsewhere";
    std::filesystem::create_directories(otherRuntime);
    CHalyxApp first(MakeSetup());
    ASSERT_TRUE(first.InitInstance());

    CHalyxApp::Setup setup = MakeSetup();
    setup.runtimeFolder = otherRuntime;
    CHalyxApp second(setup);
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(std::vector<std::string>{"Another instance is already running"}, messages);
    EXPECT_EQ(nullptr, second.GetProfile());
    EXPECT_EQ(kExitAlreadyRunning, second.ExitInstance());

    // Once the first has gone, the profile takes a console from either folder.
    EXPECT_EQ(kExitSuccess, first.ExitInstance());
    messages.clear();
    CHalyxApp third(setup);
    EXPECT_TRUE(third.InitInstance());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(kExitSuccess, third.ExitInstance());
}

// A copy tool at work on the profile while a console runs on it replaces the marker's file (rsync
// writes a new one and renames it over the old; a cleaner deletes it): a second start still finds
// the profile held and runs no second console on it.
TEST_F(ConsoleFolders, AMarkerFileACopyReplacedStillHoldsTheProfile) {
    struct Row {
        const char* what;
        std::function<void(const std::string& marker)> replace;
    };
    const Row rows[] = {
        {"a copy of it renamed over it",
         [](const std::string& marker) {
             std::ofstream(marker + ".tmp") << "";
             std::filesystem::rename(marker + ".tmp", marker);
         }},
        {"deleted", [](const std::string& marker) { std::filesystem::remove(marker); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        messages.clear();
        CHalyxApp first(MakeSetup());
        ASSERT_TRUE(first.InitInstance());
        const std::string marker =
            MakeSetup().appDataFolder + CHalyxApp::kInstanceMarker + std::string(".lock");
        ASSERT_TRUE(std::filesystem::exists(marker));
        row.replace(marker);

        CHalyxApp second(MakeSetup());
        EXPECT_FALSE(second.InitInstance());
        EXPECT_EQ(nullptr, second.GetProfile()) << "a second console opened the profile";
        EXPECT_EQ(std::vector<std::string>{"Another instance is already running"}, messages);
        EXPECT_EQ(kExitAlreadyRunning, second.ExitInstance());
        EXPECT_EQ(kExitSuccess, first.ExitInstance());
    }
}

TEST_F(ConsoleFolders, NoSecondStartReachesAConsoleBeforeItsWindowCanTakeTheNumber) {
    // Start-up ends after the profile: no window ever takes a number here, so a second start
    // must not be told that its number was taken.
    const CHalyxApp::Setup setup = MakeSetup();
    CHalyxApp first(setup);
    ASSERT_TRUE(first.InitInstance());
    EXPECT_EQ("", first.HandOverPath());
    std::string profileFolder = first.GetAppDataFolder();
    profileFolder.pop_back();
    QLocalSocket socket;
    QByteArray answer;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] { answer += socket.readAll(); });
    socket.connectToServer(
        QString::fromStdString(HandOverChannel::PathFor(setup.runtimeFolder, profileFolder)));
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] {
        return socket.state() == QLocalSocket::ConnectedState ||
               socket.state() == QLocalSocket::UnconnectedState;
    }));
    if (socket.state() == QLocalSocket::ConnectedState) {
        socket.write("DIAL 201\n");
        ASSERT_TRUE(QtTestApp::ProcessUntil(
            [&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }
    EXPECT_NE("OK\n", answer.toStdString());
    EXPECT_EQ(kExitSuccess, first.ExitInstance());
}

TEST_F(ConsoleFolders, TheSecondConsolesBoxCarriesTheProgramsTitle) {
    CHalyxApp first(MakeSetup());
    ASSERT_TRUE(first.InitInstance());
    CHalyxApp::Setup setup = MakeSetup();
    setup.messageBox = nullptr;  // the box the operator sees
    QString title;
    QString text;
    // Looks for the box on every turn of its loop and closes it as the operator would.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            closer.stop();
            box->accept();
        }
    });
    closer.start(0);
    CHalyxApp second(setup);
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ("Halyx Console", title.toStdString());
    EXPECT_EQ("Another instance is already running", text.toStdString());
    EXPECT_EQ(kExitAlreadyRunning, second.ExitInstance());
    first.ExitInstance();
}

TEST_F(ConsoleFolders, AnEarlyEndSaysWhyAndEndsWithItsOwnCode) {
    const std::string root = dir.path().toStdString();
    struct Row {
        const char* what;
        std::function<void(CHalyxApp::Setup&)> arrange;
        bool runs;
        std::string message;  // what the operator is told; empty: nothing
        int exitCode;
    };
    std::unique_ptr<InstanceLock> updater;
    std::unique_ptr<CHalyxApp> running;
    const Row rows[] = {
        {"the runtime folder cannot be written: the console runs without it",
         [&](CHalyxApp::Setup& setup) {
             setup.runtimeFolder = root + "/runtime-is-a-file";
             std::ofstream(setup.runtimeFolder) << "not a folder";
         },
         true, "", kExitSuccess},
        {"the updater installs",
         [&](CHalyxApp::Setup& setup) {
             updater = std::make_unique<InstanceLock>(
                 InstanceLock::PathFor(setup.runtimeFolder, CHalyxApp::kUpdaterMarker));
             ASSERT_EQ(InstanceLock::Result::Taken, updater->Acquire());
         },
         false, "", kExitUpdaterRunning},
        {"another console runs on the profile",
         [&](CHalyxApp::Setup& setup) {
             running = std::make_unique<CHalyxApp>(setup);
             ASSERT_TRUE(running->InitInstance());
         },
         false, "Another instance is already running", kExitAlreadyRunning},
        {"the profile's lock cannot be made",
         [&](CHalyxApp::Setup&) {
             // Nothing can be opened for writing under the lock's name, root or not.
             const std::string lock =
                 root + "/data/Quorvel Technologies/Halyx/QUORVELHALYX_APPLICATION.lock";
             std::filesystem::remove(lock);
             std::filesystem::create_directories(lock);
         },
         false,
         "Can't use the profile folder " + root +
             "/data/Quorvel Technologies/Halyx: Is a directory",
         kExitProfileUnusable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        messages.clear();
        CHalyxApp::Setup setup = MakeSetup();
        row.arrange(setup);
        CHalyxApp app(setup);
        EXPECT_EQ(row.runs, app.InitInstance());
        EXPECT_EQ(row.runs, app.GetProfile() != nullptr);
        if (row.message.empty()) {
            EXPECT_TRUE(messages.empty()) << messages.front();
        } else {
            EXPECT_EQ(std::vector<std::string>{row.message}, messages);
        }
        EXPECT_EQ(row.exitCode, app.ExitInstance());
        updater.reset();
        if (running) {
            running->ExitInstance();
            running.reset();
        }
    }
}

TEST_F(ConsoleFolders, ExitHandsAPendingUpdateToTheUpdater) {
    struct Row {
        int pending;
        int restart;
        bool updaterPresent;
        std::vector<std::string> arguments;  // empty: nothing started
        int pendingAfter;
    };
    const Row rows[] = {
        {1, 1, true, {"halyx_update", "restart"}, 0},
        {1, 0, true, {"halyx_update"}, 0},
        {1, 1, false, {}, 0},
        {1, 0, false, {}, 0},
        {0, 1, true, {}, 0},
        {0, 0, true, {}, 0},
        {2, 1, true, {}, 2},
    };
    for (Row row : rows) {
        SCOPED_TRACE(testing::Message() << row.pending << row.restart << row.updaterPresent);
        if (!HALYX_UPDATER) {
            // A console built without the self-update client hands nothing to an installer.
            row.arguments.clear();
            row.pendingAfter = row.pending;
        }
        launcher.starts.clear();
        std::filesystem::remove(Updater());
        if (row.updaterPresent) {
            std::ofstream(Updater()) << "#!/bin/sh\n";
        }
        const CHalyxApp::Setup setup = MakeSetup();
        CHalyxApp app(setup);
        ASSERT_TRUE(app.InitInstance());
        // Start-up has written Restart 0; the update dialog sets both when the user agrees.
        AppSettingsFile settings(setup.settingsPath);
        settings.SetInt("Update", "Pending", row.pending);
        settings.SetInt("Update", "Restart", row.restart);
        EXPECT_EQ(0, app.ExitInstance());
        EXPECT_EQ(row.pendingAfter, settings.GetInt("Update", "Pending", -1));
        if (row.arguments.empty()) {
            EXPECT_TRUE(launcher.starts.empty());
        } else {
            ASSERT_EQ(1u, launcher.starts.size());
            EXPECT_EQ(Updater(), launcher.starts[0].program);
            EXPECT_EQ(row.arguments, launcher.starts[0].arguments);
            EXPECT_EQ(setup.programFolder, launcher.starts[0].folder);
        }
    }
}

TEST_F(ConsoleFolders, AnExitThatDropsUnsavedHistorySaysSoInItsCode) {
    struct Row {
        const char* what;
        bool tableGone;
        int exitCode;
    };
    const Row rows[] = {
        {"every call stored", false, kExitSuccess},
        {"a call that cannot be stored", true, kExitDataDropped},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CHalyxApp app(MakeSetup());
        ASSERT_TRUE(app.InitInstance());
        CHistoryManager* history = app.GetProfile()->GetHistoryManager();
        ASSERT_NE(nullptr, history);
        if (row.tableGone) {
            // The table goes behind the console's back: its rows cannot be written any more.
            SQLiteDatabase(app.GetProfile()->GetHistoryDb()->Path()).Execute("DROP TABLE calls;");
        }
        CallHistoryRecord call;
        call.dialledNumber = "201";
        call.startTime = 1797101978;
        call.callType = 1;
        history->AddCall(call);
        app.SaveConfiguration();
        EXPECT_EQ(row.exitCode, app.ExitInstance());
        if (row.tableGone) {
            // The next console starts with its tables as they should be.
            std::filesystem::remove(app.GetProfile()->GetHistoryDb()->Path());
        }
    }
}

TEST_F(ConsoleFolders, ContactsLoadedNoticeIsRelayedToItsWindow) {
    CHalyxApp app(MakeSetup());
    ASSERT_TRUE(app.InitInstance());
    std::vector<std::pair<uint64_t, int64_t>> received;
    MessageTarget pane(app.Loop(), [&](Message& m) -> int64_t {
        if (m.code == WM_CONTACTS_LOADED) {
            received.emplace_back(m.wParam, m.lParam);
        }
        return 0;
    });
    const uintptr_t key = app.RegisterRelayTarget(pane.Handle());
    ASSERT_NE(0u, key);
    EXPECT_EQ(0u, app.RegisterRelayTarget(TargetHandle()));
    // From the contact store's loading thread: the source in wParam, the window's key in lParam.
    const LoopHandle gui = app.Loop().Handle();
    std::thread loader([&] {
        gui.PostThreadMessage(WM_CONTACTS_LOADED, 2, 0);  // no window: dropped
        gui.PostThreadMessage(WM_CONTACTS_LOADED, 2, static_cast<int64_t>(key));
        gui.PostThreadMessage(WM_CONTACTS_LOADED, 0, static_cast<int64_t>(key + 100));
    });
    loader.join();
    ASSERT_TRUE(QtTestApp::ProcessUntil([&] { return !received.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<std::pair<uint64_t, int64_t>>{{2, 0}}), received);
    app.ExitInstance();
}

}  // namespace
