// The whole program with its profile on a disk that fills up or cannot be written: the operator
// is told once when the history cannot be saved and again before an exit that drops what could
// not be saved, the exit code says the run failed, and the exchange hears that a message was
// taken only when it was committed. On a disk that never confirms a write, the operator's exit
// ends by itself at its bound and tells what it drops.
#include <sqlite3.h>
#include <sys/stat.h>

#include <QMessageBox>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "history/CHistoryManager.h"
#include "lists/CCallHistoryList.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "profile/WinProfile.h"
#include "start/ExitCodes.h"
#include "start/ExitDeadline.h"
#include "start/HistoryNotices.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/CallRecordNotice.h"
#include "support/SlowDisk.h"
#include "support/TestDisk.h"

namespace {

using nlohmann::json;

class HistoryDiskFailure : public WholeProgram {
protected:
    void SetUp() override {
        StartExchange();
        const std::string data = dir.path().toStdString() + "/data";
        ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
        disk = std::make_unique<TestDisk>(data);
        ASSERT_TRUE(disk->Ready()) << disk->Error();
    }
    void TearDown() override {
        WholeProgram::TearDown();
        disk.reset();
    }

    // The signed-in profile written into the test disk; readOnly: the disk can no longer be
    // written when the console starts. Message boxes are kept, not shown.
    void StartOnTheDisk(bool readOnly) {
        CHalyxApp::Setup setup = ConsoleSetup();
        setup.messageBox = [this](const std::string& text) { boxes.push_back(text); };
        WriteConsoleProfile(setup);
        if (readOnly) {
            ASSERT_TRUE(disk->MakeReadOnly()) << disk->Error();
        }
        LaunchConsole(std::move(setup));
        SignIn();
        const std::optional<RecordedDocument> records = WaitSubscription(2);
        ASSERT_TRUE(records.has_value()) << "the call records were never subscribed to";
        subscription = records->id;
        onItsLink.link = records->link;
    }

    CHistoryManager& Store() const { return *app->GetProfile()->GetHistoryManager(); }
    // The exchange reports the n-th call of the operator's.
    void ReportDiskCall(int n) {
        ASSERT_TRUE(exchange.Send(json::array({CallRecordNotice(subscription, n)}), onItsLink));
    }
    int64_t StoredCalls() {
        SQLiteDatabase reader(app->GetProfile()->GetHistoryDb()->Path(), SQLITE_OPEN_READONLY);
        SQLiteStatement count(reader);
        count.Sql("SELECT COUNT(*) FROM calls;");
        return count.FetchRow() ? count.GetColumnInt64(0) : -1;
    }
    // The message boxes that told of history lost at exit.
    std::vector<std::string> LossTold() const {
        std::vector<std::string> told;
        for (const std::string& text : boxes) {
            if (text.find("is lost now that the console closes") != std::string::npos) {
                told.push_back(text);
            }
        }
        return told;
    }
    QList<QMessageBox*> Notices() const {
        return Frame().findChildren<QMessageBox*>(kHistorySaveFailureNotice);
    }

    std::unique_ptr<TestDisk> disk;
    std::vector<std::string> boxes;
    std::string subscription;
    SendOptions onItsLink;
};

// The disk fills during calls: one notice, however many calls fail; the calls stay listed and
// are written once there is room, and the notice then says they are; filled again, the exit tells
// what it drops and fails.
TEST_F(HistoryDiskFailure, AFullDiskIsToldOnceAndAnExitThatDropsHistoryFails) {
    StartOnTheDisk(false);
    ReportDiskCall(1);
    ASSERT_TRUE(ProcessUntil([&] { return StoredCalls() == 1; }));
    ASSERT_TRUE(disk->Fill()) << disk->Error();
    for (int n = 2; n <= 4; ++n) {
        ReportDiskCall(n);
        ASSERT_TRUE(
            ProcessUntil([&] { return Store().GetCalls().size() == static_cast<size_t>(n); }));
    }
    // The failure is told once the write has come back from the disk.
    ASSERT_TRUE(ProcessUntil([&] { return Notices().size() == 1u; }));
    QMessageBox* notice = Notices().front();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_NE(notice->text().indexOf("full"), -1) << notice->text().toStdString();
    EXPECT_NE(notice->text().indexOf("history.db"), -1) << notice->text().toStdString();
    EXPECT_EQ(History().List()->Rows().size(), 4u);
    EXPECT_EQ(StoredCalls(), 1);

    ASSERT_TRUE(disk->Free()) << disk->Error();
    ReportDiskCall(5);
    ASSERT_TRUE(ProcessUntil([&] { return StoredCalls() == 5; }));
    // Everything is saved: the notice no longer says it cannot be.
    ASSERT_TRUE(ProcessUntil([&] { return notice->text().contains("saved again"); }))
        << notice->text().toStdString();
    EXPECT_EQ(notice->text().indexOf("cannot be saved"), -1) << notice->text().toStdString();

    ASSERT_TRUE(disk->Fill()) << disk->Error();
    ReportDiskCall(6);
    ASSERT_TRUE(ProcessUntil([&] { return Store().GetCalls().size() == 6u; }));
    ExitConsole();
    ASSERT_EQ(LossTold().size(), 1u);
    EXPECT_NE(LossTold()[0].find("(calls: 1, messages: 0)"), std::string::npos) << LossTold()[0];
    EXPECT_EQ(app->ExitInstance(), kExitDataDropped);
}

// A profile that cannot be written from the start: the exchange hears that an arriving message
// was not taken, the operator is told that history cannot be saved, and the message is neither
// shown nor kept, so the exit drops nothing of it: the exchange still holds it.
TEST_F(HistoryDiskFailure, AReadOnlyProfileRefusesTheMessagesItCannotStore) {
    StartOnTheDisk(true);
    const int since = exchange.NextIndex();
    ASSERT_TRUE(exchange.Send(
        json::array({{{"method", kCallService + "imarrived"},
                      {"params", ArrivedIm("\"Ann Baker\"<pbx:201>", "Are you there?", "7001")}}}),
        onItsLink));
    const std::optional<RecordedDocument> answer =
        WaitDocument({{"method", "responseim"}, {"id", "7001"}}, since);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->params, json::array({"7001", false, 4}));
    EXPECT_TRUE(Store().GetMessages().empty());
    ASSERT_EQ(Notices().size(), 1u);
    // The file system's own cause where it is one; SQLite's words where only its files are
    // opened read-only.
    EXPECT_NE(Notices().front()->text().indexOf(disk->IsReal() ? "the disk is read-only"
                                                               : "readonly database"),
              -1)
        << Notices().front()->text().toStdString();

    ExitConsole();
    EXPECT_TRUE(LossTold().empty());
    // No history is dropped, but the settings of the run could not be saved on it either.
    EXPECT_EQ(app->ExitInstance(), kExitDataDropped);
}

// The profile on a disk whose syncs the test holds for good once it says so: a disk that never
// confirms a write, as a hung network folder. Where the console would end its process at the
// exit's bound, the test's end keeps the exit code and lets the disk go, so that the test goes on.
class ExitOnAHungDisk : public WholeProgram {
protected:
    void SetUp() override {
        disk = std::make_unique<SlowDisk>(dir.path().toStdString());
        StartExchange();
        CHalyxApp::Setup setup = ConsoleSetup();
        setup.messageBox = [this](const std::string& text) { boxes.push_back(text); };
        setup.exitEnd = [this](int code) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                endCode = code;
            }
            ended.notify_all();
            disk->Release();
        };
        WriteConsoleProfile(setup);
        LaunchConsole(std::move(setup));
        SignIn();
    }
    void TearDown() override {
        disk->Release();
        WholeProgram::TearDown();
        disk.reset();
    }

    // Waits for the end, up to a bound only an exit that is not bounded reaches; then lets the
    // disk go, so that such an exit fails the test rather than hang it.
    std::thread Watch() {
        return std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, CHalyxApp::kExitBound + kWait,
                                [this] { return endCode.has_value(); })) {
                lock.unlock();
                disk->Release();
            }
        });
    }
    std::optional<int> EndCode() {
        std::lock_guard<std::mutex> lock(mutex);
        return endCode;
    }

    std::unique_ptr<SlowDisk> disk;
    std::vector<std::string> boxes;
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<int> endCode;
};

// A call comes while the disk holds every commit, and the operator chooses Exit from the menu.
// Either the link closes, the shut-down stops waiting for the layout's writer, and the saves wait
// for a disk that never answers; or the exchange never lets the link go, and the bound comes
// while the shut-down still waits for it, with a call that came meanwhile. At the bound the
// console ends by itself with the code that says it dropped data, having told on standard error
// and in the log which history it drops, the call counted whether it came before the exit or
// while the link closed; no box waits for the operator, and the GUI thread never waited for the
// disk itself.
struct HungExit {
    const char* name;
    bool callWhileTheLinkCloses;
};
void PrintTo(const HungExit& row, std::ostream* out) {
    *out << row.name;
}

class ExitOnAHungDiskWithACall : public ExitOnAHungDisk,
                                 public ::testing::WithParamInterface<HungExit> {};

TEST_P(ExitOnAHungDiskWithACall, TheOperatorsExitEndsAtItsBoundAndTellsWhatItDrops) {
    const HungExit& row = GetParam();
    CHistoryManager& store = *app->GetProfile()->GetHistoryManager();
    const auto callHeld = [&] {
        return ProcessUntil([&] {
            return store.GetCalls().size() == 1u &&
                   disk->WaitForHeldSync(std::chrono::milliseconds(0));
        });
    };
    const std::optional<RecordedDocument> records = WaitSubscription(2);
    ASSERT_TRUE(records.has_value());
    disk->HoldAllButThisThread();
    if (!row.callWhileTheLinkCloses) {
        ReportCallRecord("\"Ann Baker\" 201", 1);
        ASSERT_TRUE(callHeld()) << "the call's commit never reached the disk";
    } else {
        // The exchange takes nothing more: the sign-out is never answered, and the link stays
        // open while the call comes.
        ASSERT_TRUE(exchange.Stall(records->link));
    }

    Frame().OnCommand(kCmdExit);
    if (row.callWhileTheLinkCloses) {
        ASSERT_TRUE(Frame().CallManager()->Connection().IsDisconnecting());
        ReportCallRecord("\"Ann Baker\" 201", 1);
        ASSERT_TRUE(callHeld()) << "the call never came while the link closed";
    } else {
        ASSERT_TRUE(ProcessUntil([&] {
            return Frame().CallManager()->Connection().IsDisconnected() && app->ExitWritesPending();
        }));
    }
    testing::internal::CaptureStderr();
    std::thread watch = Watch();
    if (!row.callWhileTheLinkCloses) {
        // The shut-down's ticks run out now rather than in twenty seconds: the last one saves.
        for (int tick = 0; tick < CMainFrame::kHistoryWaitLimitTicks && !Frame().IsSaved();
             ++tick) {
            Frame().OnTimer(CMainFrame::kTimerShutDown);
        }
    }
    // Otherwise no tick comes: the shut-down still waits for the link when the bound comes.
    watch.join();
    const std::string told = testing::internal::GetCapturedStderr();

    ASSERT_EQ(Frame().IsSaved(), !row.callWhileTheLinkCloses);
    ASSERT_EQ(EndCode(), std::optional<int>(kExitDataDropped))
        << "the exit did not end at its bound; standard error said: " << told;
    // The bound's line comes first on standard error: the history's loss as the writer left it.
    const size_t line = told.find("halyx: ");
    ASSERT_NE(line, std::string::npos) << told;
    const std::string first = told.substr(line, told.find('\n', line) - line);
    EXPECT_NE(first.find("is lost now that the console closes"), std::string::npos) << told;
    EXPECT_NE(first.find("(calls: 1, messages: 0)"), std::string::npos) << told;
    // The layout's writer waits for the disk; the settings, which the run did not change, are
    // not lost.
    EXPECT_NE(told.find("did not take the layout of this run"), std::string::npos) << told;
    EXPECT_EQ(told.find("the settings"), std::string::npos) << told;
    const std::string logged = "The exit's saves did not end within " +
                               std::to_string(CHalyxApp::kExitBound.count()) + " s";
    EXPECT_TRUE(ProcessUntil([&] { return Log().find(logged) != std::string::npos; })) << Log();
    // The shut-down's log names the writer that did not end, not the link, which closed.
    EXPECT_EQ(
        Log().find("[MAIN] Not ended in time: the layout and settings writer") != std::string::npos,
        !row.callWhileTheLinkCloses)
        << Log();
    EXPECT_EQ(Log().find("Not ended in time: the link"), std::string::npos) << Log();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_FALSE(disk->SyncedOnHoldersThread()) << "the GUI thread waited for the disk";
}

INSTANTIATE_TEST_SUITE_P(Calls, ExitOnAHungDiskWithACall,
                         ::testing::Values(HungExit{"a call before the exit", false},
                                           HungExit{"a call while the link closes", true}));

// An end nobody attends tells on standard error what it drops, and its saves go on after the
// line: when they hang until the bound, the bound does not tell the same line again, and tells a
// line the saves changed since.
TEST(ExitDeadlineLine, ALineIsToldOnceWhetherNowOrAtTheBound) {
    const std::string lost = "History that could not be saved is lost (calls: 1, messages: 0)";
    const std::string settings = "The settings of this run are not saved.";
    struct Case {
        const char* name;
        const char* updated;  // null: the line stays
        size_t lostTold;
        size_t settingsTold;
    };
    const Case cases[] = {{"the same line", nullptr, 1, 0},
                          {"a line changed since", "settings", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<int> ended;
        std::future<int> code = ended.get_future();
        testing::internal::CaptureStderr();
        {
            ExitDeadline deadline(lost, kExitDataDropped, std::chrono::milliseconds(50),
                                  [&ended](int exitCode) { ended.set_value(exitCode); });
            deadline.TellNow();
            if (c.updated != nullptr) {
                deadline.Update(settings, kExitSuccess);
            }
            if (code.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
                ADD_FAILURE() << "the bound was never reached";
            }
        }
        const std::string told = testing::internal::GetCapturedStderr();
        const auto count = [&told](const std::string& line) {
            size_t found = 0;
            for (size_t at = told.find(line); at != std::string::npos;
                 at = told.find(line, at + line.size())) {
                ++found;
            }
            return found;
        };
        EXPECT_EQ(count(lost), c.lostTold) << told;
        EXPECT_EQ(count(settings), c.settingsTold) << told;
    }
}

// At the bound the line is counted then, not taken from before the wait: what was saved
// meanwhile is not told as dropped, and the code is the counted one.
TEST(ExitDeadlineLine, TheBoundTellsWhatItCountsWhenItComes) {
    const std::string before = "History that could not be saved is lost (calls: 2, messages: 0)";
    const std::string counted = "History that could not be saved is lost (calls: 1, messages: 0)";
    std::promise<int> ended;
    std::future<int> code = ended.get_future();
    testing::internal::CaptureStderr();
    {
        ExitDeadline deadline(before, kExitDataDropped, std::chrono::milliseconds(50),
                              [&ended](int exitCode) { ended.set_value(exitCode); });
        deadline.CountAtBound([&] { return std::make_pair(counted, kExitSuccess); });
        ASSERT_EQ(code.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << "the bound was never reached";
    }
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code.get(), kExitSuccess);
    EXPECT_NE(told.find(counted), std::string::npos) << told;
    EXPECT_EQ(told.find(before), std::string::npos) << told;
}

}  // namespace
