// The whole program with its profile on a disk that fills up or cannot be written: the operator
// is told once when the history cannot be saved and again before an exit that drops what could
// not be saved, the exit code says the run failed, and the exchange hears that a message was
// taken only when it was committed.
#include <sqlite3.h>
#include <sys/stat.h>

#include <QMessageBox>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "frame/CMainFrame.h"
#include "lists/CCallHistoryList.h"
#include "panes/CHalyxHistory.h"
#include "panes/CHalyxMessengerWnd.h"
#include "start/ExitCodes.h"
#include "start/ExitDeadline.h"
#include "start/HistoryNotices.h"
#include "store/CHistoryManager.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/WinProfile.h"
#include "support/CallRecordNotice.h"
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
    EXPECT_NE(Notices().front()->text().indexOf("readonly"), -1)
        << Notices().front()->text().toStdString();

    ExitConsole();
    EXPECT_TRUE(LossTold().empty());
    // No history is dropped, but the settings of the run could not be saved on it either.
    EXPECT_EQ(app->ExitInstance(), kExitDataDropped);
}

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
