// The call history of the whole program under bulk: a flood of call records from the exchange is
// stored in pieces with the link kept and the list bounded, and clearing a large history empties
// the list at once, deletes the rows a piece at a time and gives the file's space back; an exit
// while a clear runs on a slow disk waits for what is left to write without holding the window.
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "ProgramFixture.h"
#include "calls/CCallManager.h"
#include "frame/CMainFrame.h"
#include "frame/FrameMenus.h"
#include "history/CHistoryManager.h"
#include "lists/CCallHistoryList.h"
#include "panes/CHalyxHistory.h"
#include "profile/WinProfile.h"
#include "setup/SetupDialogs.h"
#include "start/ExitCodes.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/CallRecordNotice.h"
#include "support/CallsTable.h"
#include "support/SlowDisk.h"

namespace {

using nlohmann::json;

class CallHistoryBulk : public WholeProgram {
protected:
    void SetUp() override {
        StartExchange();
        StartConsole();
        SignIn();
        const std::optional<RecordedDocument> records = WaitSubscription(2);
        ASSERT_TRUE(records.has_value()) << "the call records were never subscribed to";
        subscription = records->id;
        onItsLink.link = records->link;
        // What is committed, read through a connection of its own as any other reader would.
        reader = std::make_unique<SQLiteDatabase>(HistoryPath(), SQLITE_OPEN_READONLY);
    }

    CHistoryManager& Store() const { return *app->GetProfile()->GetHistoryManager(); }
    std::string HistoryPath() const { return app->GetProfile()->GetHistoryDb()->Path(); }
    int64_t StoredCalls() {
        SQLiteStatement count(*reader);
        count.Sql("SELECT COUNT(*) FROM calls;");
        return count.FetchRow() ? count.GetColumnInt64(0) : -1;
    }

    std::string subscription;
    SendOptions onItsLink;
    std::unique_ptr<SQLiteDatabase> reader;
};

// The exchange sends 12,000 call records in one go. They are stored whole in a few transactions
// (a piece of at most 500 records each), the list shows the newest kListLimit, and the link stays.
TEST_F(CallHistoryBulk, AFloodOfCallRecordsIsStoredInPiecesWithTheLinkKept) {
    constexpr int kRecords = 12000;
    json documents = json::array();
    for (int n = 1; n <= kRecords; ++n) {
        documents.push_back(CallRecordNotice(subscription, n));
    }
    CommitCount commits(*app->GetProfile()->GetHistoryDb());
    const int since = exchange.NextIndex();
    ASSERT_TRUE(exchange.Send(documents, onItsLink));
    // The GUI thread is held still until the console has read (and answered) every record, so
    // that all of them wait in its queue together, as in a flood on a busy console: the pieces
    // are then as large as they go, whatever the machine's pace.
    auto answered = [&] {
        return exchange.NextIndex() >= since + kRecords &&
               exchange.Documents({{"kind", "response"}}, since).size() >=
                   static_cast<size_t>(kRecords);
    };
    bool allRead = false;
    for (auto until = std::chrono::steady_clock::now() + kWait;
         !allRead && std::chrono::steady_clock::now() < until;) {
        allRead = answered();
    }
    ASSERT_TRUE(allRead) << "the console did not read the records";
    // Stored, and the commits heard back by the GUI thread.
    ASSERT_TRUE(ProcessUntil([&] {
        return StoredCalls() == kRecords && Store().UnsavedCount() == 0;
    })) << StoredCalls()
        << " of " << kRecords << " stored";
    EXPECT_LE(commits.Count(), kRecords / 500 + 2);

    EXPECT_EQ(Store().GetCalls().size(), CHistoryManager::kListLimit);
    EXPECT_EQ(Store().UnsavedCount(), 0u);
    CCallHistoryList& list = *History().List();
    EXPECT_EQ(list.Rows().size(), CHistoryManager::kListLimit);
    // Newest first: the last record the exchange sent heads the list.
    EXPECT_EQ(Store().GetCalls().front()->record.caller.name, "Caller " + std::to_string(kRecords));
    EXPECT_TRUE(Frame().CallManager()->Connection().IsConnected());
    // The console's own link, that is: a file transfer's link ends when its file is through.
    EXPECT_TRUE(exchange.Documents({{"event", "closed"}, {"link", onItsLink.link}}, since).empty());
}

// "Clear History" of 100,000 calls: the list is empty at once, the rows go a piece at a time on
// the history writer's thread while the console keeps taking calls, and the file gives its space
// back.
TEST_F(CallHistoryBulk, ClearingALargeHistoryEmptiesTheListAtOnceAndShrinksTheFile) {
    constexpr int kRows = 100000;
    {
        SQLiteDatabase writer(HistoryPath());
        FillCallsTable(writer, 0, kRows, "\"Operator\" 200");
    }
    const uintmax_t before = std::filesystem::file_size(HistoryPath());
    ASSERT_EQ(StoredCalls(), kRows);

    // The operator says yes to the question.
    const SetupDialogs::HookGuard yes(
        SetupDialogsOf(), [](QDialog&) { return 0; }, {}, [](const QString&) { return true; });
    Frame().OnCommand(kCmdClearAll);
    EXPECT_TRUE(Store().GetCalls().empty());
    EXPECT_TRUE(History().List()->Rows().empty());
    // The rows go a piece at a time on the history writer's thread, however far it has got by
    // now; a call that comes meanwhile stays.
    ASSERT_TRUE(exchange.Send(json::array({CallRecordNotice(subscription, 1)}), onItsLink));
    ASSERT_TRUE(ProcessUntil([&] {
        return StoredCalls() == 1 && std::filesystem::file_size(HistoryPath()) < before / 20;
    })) << StoredCalls()
        << " rows, " << std::filesystem::file_size(HistoryPath()) << " bytes of " << before;
    EXPECT_EQ(History().List()->Rows().size(), 1u);
}

// The profile on a disk whose syncs the test holds, from before the console starts.
class CallHistoryOnASlowDisk : public CallHistoryBulk {
protected:
    void SetUp() override {
        disk = std::make_unique<SlowDisk>(dir.path().toStdString());
        CallHistoryBulk::SetUp();
    }
    void TearDown() override {
        disk->Release();
        CallHistoryBulk::TearDown();
        disk.reset();
    }

    std::unique_ptr<SlowDisk> disk;
};

// The operator clears a large history and exits at once while the disk holds every commit: the
// GUI thread syncs nothing itself and goes on running what is posted to it, the console is not
// saved while the clear's rest is still being written, and once the disk confirms it the console
// saves and ends with every row gone; the file is not shrunk on the way out, and the log says so.
TEST_F(CallHistoryOnASlowDisk, AnExitDuringAClearWaitsForItsWritesWithoutHoldingTheWindow) {
    constexpr int kRows = 20000;
    {
        SQLiteDatabase writer(HistoryPath());
        FillCallsTable(writer, 0, kRows, "\"Operator\" 200");
    }
    disk->HoldAllButThisThread();
    const SetupDialogs::HookGuard yes(
        SetupDialogsOf(), [](QDialog&) { return 0; }, {}, [](const QString&) { return true; });
    Frame().OnCommand(kCmdClearAll);
    Frame().OnExit();
    ASSERT_TRUE(ProcessUntil([&] {
        return disk->SyncedOnHoldersThread() || disk->WaitForHeldSync(std::chrono::milliseconds(0));
    }));
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    EXPECT_TRUE(ProcessUntil([&] { return ran; }));
    EXPECT_FALSE(Frame().IsSaved()) << "the console saved before its writes were done";
    EXPECT_FALSE(disk->SyncedOnHoldersThread()) << "the GUI thread waited for the disk";

    disk->Release();
    ASSERT_TRUE(ProcessUntil([&] { return Frame().IsSaved(); })) << "the console never saved";
    EXPECT_EQ(StoredCalls(), 0);
    EXPECT_NE(Log().find("The history file is not shrunk after the clear: the console closes"),
              std::string::npos)
        << Log();
    EXPECT_FALSE(disk->SyncedOnHoldersThread()) << "the GUI thread waited for the disk";
    EXPECT_EQ(app->ExitInstance(), kExitSuccess);
}

}  // namespace
