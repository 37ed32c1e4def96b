// The whole program with its profile on a disk that stops answering, as a network home folder
// does (tools/disk_faults.c, preloaded into a child run of the test): every operation on a file of
// the profile waits until the test lets the disk go, but those of the GUI thread, which must
// never wait for the disk. An operation of the GUI thread there lets the disk go at once and is
// named, so that a window that would freeze is found rather than hung. Meanwhile the window
// answers: the start shows its own window, the sign-in goes on, and a history.db replaced under
// the console is followed once the disk answers.
#include <sqlite3.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "ProgramFixture.h"
#include "frame/CMainFrame.h"
#include "history/CHistoryManager.h"
#include "profile/WinProfile.h"
#include "start/CHalyxApp.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/DiskFaults.h"

namespace {

class HeldDisk : public WholeProgram {
protected:
    void TearDown() override {
        DiskFaults::Release();
        WholeProgram::TearDown();
    }

    // The console's set-up with its profile on the disk the test holds.
    CHalyxApp::Setup SetupOnTheDisk() {
        CHalyxApp::Setup setup = ConsoleSetup();
        setup.appDataFolder = DiskFaults::Folder() + "/data/Quorvel Technologies/Halyx/";
        setup.messageBox = [this](const std::string& text) { boxes.push_back(text); };
        return setup;
    }
    // The console started on the disk, not held yet.
    void StartOnTheDisk() {
        StartExchange();
        CHalyxApp::Setup setup = SetupOnTheDisk();
        WriteConsoleProfile(setup);
        LaunchConsole(std::move(setup));
    }
    // Something posted to the GUI thread while the disk holds is run: the window answers.
    bool AnswersWhileHeld() {
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        return ProcessUntil([&] { return ran; });
    }
    static QWidget* ShownWindow(const char* name) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == name && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }

    std::vector<std::string> boxes;
};

// The console starts while the disk holds its profile's folder: its own window shows and answers
// what is posted to it while the profile's files wait for the disk, the GUI thread touches none
// of them, and once the disk answers the console opens the profile and signs in.
TEST_F(HeldDisk, TheStartShowsItsWindowAndAnswersWhileTheProfilesDiskHolds) {
    if (!DiskFaults::InChild()) {
        DiskFaults::RunThisTestInChild();
        return;
    }
    StartExchange();
    CHalyxApp::Setup setup = SetupOnTheDisk();
    WriteConsoleProfile(setup);
    DiskFaults::HoldAllButThisThread();
    // Looked at while the start waits, on the GUI thread it runs on.
    bool windowWhileHeld = false;
    bool answeredWhileHeld = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!windowWhileHeld && ShownWindow("startUpWindow") != nullptr && DiskFaults::Held()) {
            windowWhileHeld = true;
            QTimer::singleShot(0, [&] {
                answeredWhileHeld = DiskFaults::Held() && DiskFaults::TouchedByTheHolder().empty();
                DiskFaults::Release();
            });
        }
    });
    look.start(10);
    // Only a start that never shows its window while the disk holds reaches this.
    QTimer::singleShot(std::chrono::milliseconds(kWait), [] { DiskFaults::Release(); });
    LaunchConsole(std::move(setup));
    look.stop();
    EXPECT_TRUE(windowWhileHeld) << "no window showed while the disk held the profile";
    EXPECT_TRUE(answeredWhileHeld) << "the window did not answer while the disk held";
    EXPECT_EQ(DiskFaults::TouchedByTheHolder(), "") << "the GUI thread waited for the disk";
    EXPECT_EQ(ShownWindow("startUpWindow"), nullptr) << "the start's window outlived the start";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    SignIn();
}

// The operator's sign-in while the disk holds every file of the profile: the link comes up, the
// extensions and their cards arrive and are drawn; what the console logs meanwhile waits for the
// disk on the log's own thread, never on the window's.
TEST_F(HeldDisk, TheSignInGoesOnWhileTheDiskHoldsEveryFileOfTheProfile) {
    if (!DiskFaults::InChild()) {
        DiskFaults::RunThisTestInChild();
        return;
    }
    StartOnTheDisk();
    DiskFaults::HoldAllButThisThread();
    SignIn();
    EXPECT_TRUE(AnswersWhileHeld());
    EXPECT_EQ(DiskFaults::TouchedByTheHolder(), "") << "the GUI thread waited for the disk";
    DiskFaults::Release();
    // The log's thread writes what waited once the disk answers.
    EXPECT_TRUE(ProcessUntil([&] { return Log().find("[CM] OnConnected") != std::string::npos; }));
}

// history.db is replaced by another program's database, and a call comes while the disk holds:
// the window lists the call and answers without looking at the file itself or waiting for the
// history's writer; once the disk answers the new history.db holds the call and the operator is
// told what happened to the file.
TEST_F(HeldDisk, AReplacedHistoryIsFollowedWithoutTheWindowWaitingForTheDisk) {
    if (!DiskFaults::InChild()) {
        DiskFaults::RunThisTestInChild();
        return;
    }
    StartOnTheDisk();
    SignIn();
    ASSERT_TRUE(WaitSubscription(2).has_value());
    CHistoryManager& store = *app->GetProfile()->GetHistoryManager();
    const std::string path = app->GetProfile()->GetProfileFolder() + "/history.db";
    const std::string other = dir.path().toStdString() + "/invoices.db";
    {
        SQLiteDatabase invoices(other);
        invoices.Execute("CREATE TABLE invoices (number INTEGER, amount REAL);");
    }
    std::filesystem::rename(other, path);

    DiskFaults::HoldAllButThisThread();
    ReportCallRecord("\"Ann Baker\" 201", 1);
    // The writer meets the held disk, unless the GUI thread went to the file first.
    ASSERT_TRUE(ProcessUntil([&] {
        return store.GetCalls().size() == 1u &&
               (DiskFaults::Held() || !DiskFaults::TouchedByTheHolder().empty());
    })) << "the call's write never reached the disk";
    EXPECT_EQ(DiskFaults::TouchedByTheHolder(), "") << "the GUI thread waited for the disk";
    EXPECT_TRUE(AnswersWhileHeld());
    DiskFaults::Release();

    const auto storedCalls = [&path] {
        try {
            SQLiteDatabase reader(path, SQLITE_OPEN_READONLY);
            SQLiteStatement count(reader);
            count.Sql("SELECT COUNT(*) FROM calls;");
            return count.FetchRow() ? count.GetColumnInt64(0) : int64_t{-1};
        } catch (const SQLiteException&) {
            return int64_t{-1};
        }
    };
    ASSERT_TRUE(ProcessUntil([&] { return storedCalls() == 1 && store.UnsavedCount() == 0; }))
        << Log();
    const auto notices = Frame().findChildren<QMessageBox*>(kStoreFileNotice);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_NE(notices.front()->text().indexOf("was replaced by another file"), -1)
        << notices.front()->text().toStdString();
}

}  // namespace
