// History while another process holds history.db (the sqlite3 tool in a transaction, a backup):
// the store never waits for the lock, keeps what it could not write in memory and tries again
// by its timer, so that nothing waits for the next call or message. A lock at start-up only
// delays the stored history: it is read and listed once the file is free. A received message
// that could not be committed is refused, so it is neither kept nor stored later.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HistoryRecords.h"
#include "ProfileFixture.h"
#include "history/CHistoryManager.h"
#include "history/UnsavedTally.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/SlowDisk.h"

namespace {

// A second connection to the file that holds it in an exclusive transaction until released.
class FileLock {
public:
    explicit FileLock(const std::string& path) : db_(path) { db_.Execute("BEGIN EXCLUSIVE;"); }
    void Release() {
        if (db_.InTransaction()) {
            db_.Execute("ROLLBACK;");
        }
    }

private:
    SQLiteDatabase db_;
};

class HistoryUnderALock : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile.loaded);
        ASSERT_NO_FATAL_FAILURE(OwnPhone());
        path = profile->GetProfileFolder() + "/history.db";
    }
    // The own phone, so that the operator's calls pass the load checks in later runs too.
    void OwnPhone() {
        HudConfig& hud = profile->GetConfig()->GetHudConfig();
        hud.queueSipPhone = "101@pbx";
        hud.changed = 1;
        ASSERT_TRUE(profile->GetConfig()->SaveHudSettings());
    }
    CHistoryManager& Store() { return *profile->GetHistoryManager(); }

    // direction 0: received from 202; otherwise sent to 202.
    static MessageRecord Message(const std::string& body, int64_t time, int direction) {
        MessageRecord record = TextMessage(body, time);
        record.direction = direction;
        if (direction != 0) {
            std::swap(record.sender, record.recipient);
        }
        return record;
    }
    std::vector<std::string> Rows(const std::string& sql) {
        SQLiteDatabase reader(path, SQLITE_OPEN_READONLY);
        SQLiteStatement query(reader);
        query.Sql(sql);
        std::vector<std::string> rows;
        while (query.FetchRow()) {
            rows.push_back(query.GetColumnString(0));
        }
        return rows;
    }
    std::vector<std::string> StoredCallers() {
        return Rows("SELECT caller FROM calls ORDER BY id;");
    }
    std::vector<std::string> StoredBodies() {
        return Rows("SELECT msg_body FROM messages ORDER BY id;");
    }
    std::vector<std::string> ListedCallers() {
        std::vector<std::string> callers;
        for (const auto& entry : Store().GetCalls()) {
            callers.push_back(entry->record.caller.storedText);
        }
        return callers;
    }
    std::vector<std::string> ListedBodies() {
        std::vector<std::string> bodies;
        for (const auto& entry : Store().GetMessages()) {
            bodies.push_back(entry->record.body);
        }
        return bodies;
    }
    // The writer gives up on a lock after this, so that a test that holds the file need not wait
    // out the writer's real wait; one that releases the lock while the writer waits gives it long
    // enough that only a hang outlasts it.
    static constexpr std::chrono::milliseconds kWriterGivesUp{20};
    static constexpr std::chrono::milliseconds kWaitsTheLockOut{60000};
    void StartRetries(std::chrono::milliseconds writerWait = kWriterGivesUp) {
        Store().SetWriterLockWait(writerWait);
        Store().StartRetries(loop);
    }
    // One interval of the retry timer goes by.
    void RetryInterval() {
        clock.Advance(CHistoryManager::kRetryInterval);
        loop.RunUntilIdle();
    }

    LoadedProfile profile;
    std::string path;
    ManualClock clock;
    HeadlessLoop loop{clock};
};

// A lock held from before the start: nothing is listed and the new call waits; once the lock
// goes, the next round of the timer opens the file, lists what it holds beside the new call (the
// views are told once) and writes the call.
TEST_F(HistoryUnderALock, ALockAtStartUpOnlyDelaysTheStoredHistory) {
    Store().AddCalls({CallFrom("201@pbx", 100), CallFrom("202@pbx", 101)});
    Store().AddMessage(Message("stored before", 102, 0));
    ASSERT_EQ(StoredCallers().size(), 2u);
    profile.profile.reset();

    auto lock = std::make_unique<FileLock>(path);
    profile.Reopen();
    ASSERT_TRUE(profile.loaded);
    int told = 0;
    Store().AddLoadListener([&told] { ++told; });
    StartRetries();
    EXPECT_FALSE(Store().IsLoaded());
    EXPECT_TRUE(Store().GetCalls().empty());
    Store().AddCall(CallFrom("203@pbx", 103));
    RetryInterval();
    EXPECT_EQ(ListedCallers(), std::vector<std::string>{"203@pbx"});
    EXPECT_EQ(told, 0);

    lock->Release();
    RetryInterval();
    Store().FinishWrites();
    EXPECT_TRUE(Store().IsLoaded());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ListedCallers(), (std::vector<std::string>{"203@pbx", "202@pbx", "201@pbx"}));
    EXPECT_EQ(ListedBodies(), std::vector<std::string>{"stored before"});
    EXPECT_EQ(StoredCallers(), (std::vector<std::string>{"201@pbx", "202@pbx", "203@pbx"}));
    EXPECT_EQ(Store().UnsavedCount(), 0u);
    // Every listed call has the id of its own row.
    std::vector<int64_t> ids;
    for (const auto& entry : Store().GetCalls()) {
        ids.push_back(entry->record.id);
    }
    EXPECT_EQ(ids, (std::vector<int64_t>{3, 2, 1}));
    RetryInterval();
    EXPECT_EQ(told, 1);
}

// What the exit's bound counts, on its own thread while the GUI thread waits for the disk: calls
// a lock keeps back are counted, and a call the writer has committed is no longer counted, though
// the GUI thread has not heard of its commit yet.
TEST_F(HistoryUnderALock, TheCountAtTheExitsBoundFollowsTheWritersCommits) {
    StartRetries(kWaitsTheLockOut);
    FileLock lock(path);
    Store().AddCalls({CallFrom("201@pbx", 100), CallFrom("202@pbx", 101)});
    Store().PublishUnsaved();
    const std::shared_ptr<const UnsavedTally> tally = Store().Tally();
    EXPECT_EQ(tally->Left(), (std::pair<size_t, size_t>{2, 0}));

    lock.Release();
    // The writer's job, waiting out the lock, commits once it is gone; its outcome is not
    // applied yet.
    ASSERT_TRUE(Store().WaitForWriter(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    EXPECT_EQ(tally->Left(), (std::pair<size_t, size_t>{0, 0}));
    EXPECT_EQ(Store().UnsavedCalls(), 2u) << "the GUI thread heard of the commit already";

    // Applied here rather than by the writer's wake-up: that is posted only after the outcome is
    // ready, so it may not have reached the loop yet.
    Store().WritesPending();
    EXPECT_EQ(Store().UnsavedCalls(), 0u);
    EXPECT_EQ(tally->Left(), (std::pair<size_t, size_t>{0, 0}));
    EXPECT_EQ(StoredCallers(), (std::vector<std::string>{"201@pbx", "202@pbx"}));
}

// Rows kept back by a lock are written by the timer within an interval of its end, without
// waiting for another call or message (the calls by the writer's thread, which alone waits for
// the lock); a received message the lock kept from being committed was refused, so it is not
// kept and never stored.
TEST_F(HistoryUnderALock, RowsKeptBackAreWrittenByTheTimerAndRefusedMessagesNever) {
    StartRetries();
    FileLock lock(path);
    Store().AddCalls({CallFrom("201@pbx", 100), CallFrom("202@pbx", 101)});
    Store().AddMessage(Message("sent", 102, 1));
    std::vector<uint64_t> ids;
    Store().AddArrivedMessages({Message("received", 103, 0)},
                               [&ids](const std::vector<uint64_t>& told) { ids = told; });
    EXPECT_EQ(ListedBodies(), std::vector<std::string>{"sent"});
    EXPECT_EQ(Store().UnsavedCount(), 3u);
    // The writer gives up on a lock that outlasts its wait, and the operator hears it once.
    Store().FinishWrites();
    EXPECT_EQ(ids, std::vector<uint64_t>{0});
    RetryInterval();
    EXPECT_EQ(Store().UnsavedCount(), 3u);

    lock.Release();
    // The writer may still be waiting out the lock it met on its own thread; whatever it gave up
    // is handed to it again by the next round.
    for (int round = 0; round < 5 && Store().UnsavedCount() > 0; ++round) {
        RetryInterval();
        Store().FinishWrites();
    }
    EXPECT_EQ(Store().UnsavedCount(), 0u);
    EXPECT_EQ(StoredCallers(), (std::vector<std::string>{"201@pbx", "202@pbx"}));
    EXPECT_EQ(StoredBodies(), std::vector<std::string>{"sent"});
    EXPECT_NE(profile.log.Text().find("saved again"), std::string::npos);
}

// Arriving messages go to the writer, which alone waits for the lock: until their commit is known
// nothing is listed and nobody is told. One the lock kept from being committed is told as not
// committed (id 0), is never listed and never stored once the lock goes; the next is committed
// and listed with its row's id.
TEST_F(HistoryUnderALock, ArrivingMessagesAreListedOnlyOnceTheWriterCommittedThem) {
    StartRetries();
    std::vector<std::vector<uint64_t>> told;
    auto tell = [&told](const std::vector<uint64_t>& ids) { told.push_back(ids); };
    auto lock = std::make_unique<FileLock>(path);
    Store().AddArrivedMessages({Message("refused", 103, 0)}, tell);
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(ListedBodies().empty());
    Store().FinishWrites();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::vector<uint64_t>{0});
    EXPECT_TRUE(ListedBodies().empty());
    EXPECT_EQ(Store().UnsavedCount(), 0u);

    lock->Release();
    lock.reset();
    RetryInterval();
    Store().AddArrivedMessages({Message("taken", 104, 0)}, tell);
    Store().FinishWrites();
    ASSERT_EQ(told.size(), 2u);
    ASSERT_EQ(told[1].size(), 1u);
    EXPECT_NE(told[1][0], 0u);
    EXPECT_EQ(StoredBodies(), std::vector<std::string>{"taken"});
    EXPECT_EQ(ListedBodies(), std::vector<std::string>{"taken"});
    EXPECT_EQ(Store().GetMessages().front()->record.id, told[1][0]);
}

// Calls the writer's thread has not yet committed are under way, not unsaved by a fault: the
// operator's message sent meanwhile goes behind them to the writer and tells of no failure,
// however slow the disk is (here the writer's commit waits at the disk until released), and the
// GUI thread never waits for the disk.
TEST_F(HistoryUnderALock, CallsUnderWayWithTheWriterAreNoFailedSave) {
    SlowDisk disk(profile.dir.path);
    StartRetries();
    std::vector<std::string> told;
    Store().SetSaveFailureSink([&told](const std::string& reason) { told.push_back(reason); });
    disk.HoldAllButThisThread();
    // The writer's end of each round reaches the store only through the loop, which has not run.
    Store().AddCalls({CallFrom("201@pbx", 100), CallFrom("202@pbx", 101)});
    ASSERT_TRUE(disk.WaitForHeldSync(std::chrono::seconds(30)));
    Store().AddMessage(Message("sent", 102, 1));
    EXPECT_TRUE(told.empty()) << "told: " << told.front();
    EXPECT_FALSE(disk.SyncedOnHoldersThread());
    disk.Release();
    Store().FinishWrites();
    loop.RunUntilIdle();
    EXPECT_EQ(Store().UnsavedCount(), 0u);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(StoredCallers(), (std::vector<std::string>{"201@pbx", "202@pbx"}));
    EXPECT_EQ(StoredBodies(), std::vector<std::string>{"sent"});
    EXPECT_EQ(Store().GetMessages().front()->record.unsaved, 0);
}

// A clear asked for while the writer commits goes behind the commit, and one that meets another
// process's lock is done by the retries once the lock goes: neither the messages nor the calls
// come back at the next start, and nothing failed is told.
TEST_F(HistoryUnderALock, AClearIsDoneBehindTheWritersCommitOrOnceTheLockGoes) {
    Store().AddCalls({CallFrom("201@pbx", 100)});
    Store().AddMessage(Message("old", 101, 0));
    ASSERT_EQ(StoredBodies().size(), 1u);
    SlowDisk disk(profile.dir.path);
    StartRetries();
    std::vector<std::string> told;
    Store().SetSaveFailureSink([&told](const std::string& reason) { told.push_back(reason); });

    disk.HoldAllButThisThread();
    Store().AddCalls({CallFrom("202@pbx", 102)});
    ASSERT_TRUE(disk.WaitForHeldSync(std::chrono::seconds(30)));
    EXPECT_TRUE(Store().ClearMessageHistory());
    EXPECT_TRUE(Store().GetMessages().empty());
    EXPECT_FALSE(disk.SyncedOnHoldersThread());
    disk.Release();
    Store().FinishWrites();
    loop.RunUntilIdle();
    EXPECT_FALSE(Store().IsClearing());
    EXPECT_TRUE(StoredBodies().empty());

    auto lock = std::make_unique<FileLock>(path);
    EXPECT_TRUE(Store().ClearCalls(1));
    // The writer gives up on the lock after its wait; the clear stays asked for.
    Store().FinishWrites();
    EXPECT_TRUE(Store().IsClearing());
    lock->Release();
    lock.reset();
    RetryInterval();
    Store().FinishWrites();
    EXPECT_FALSE(Store().IsClearing());
    EXPECT_TRUE(StoredCallers().empty());
    EXPECT_TRUE(told.empty()) << "told: " << told.front();

    profile.Reopen();
    ASSERT_TRUE(profile.loaded);
    EXPECT_TRUE(Store().GetCalls().empty());
    EXPECT_TRUE(Store().GetMessages().empty());
}

// A message the writer commits just before the operator clears the messages joins the list after
// the clear and is answered as taken: its row stays, so the window and the file agree now and at
// the next start. What was listed when she cleared goes.
TEST_F(HistoryUnderALock, AMessageCommittedAsTheMessagesAreClearedKeepsItsRow) {
    Store().AddMessage(Message("listed when cleared", 100, 0));
    ASSERT_EQ(StoredBodies().size(), 1u);
    SlowDisk disk(profile.dir.path);
    StartRetries();
    std::vector<uint64_t> ids;
    disk.HoldAllButThisThread();
    Store().AddArrivedMessages({Message("arriving", 101, 0)},
                               [&ids](const std::vector<uint64_t>& told) { ids = told; });
    // The writer has the arriving message's commit at the disk when she clears.
    ASSERT_TRUE(disk.WaitForHeldSync(std::chrono::seconds(30)));
    EXPECT_TRUE(Store().ClearMessageHistory());
    EXPECT_TRUE(ListedBodies().empty());
    disk.Release();
    Store().FinishWrites();
    loop.RunUntilIdle();
    EXPECT_FALSE(Store().IsClearing());
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_NE(ids[0], 0u) << "not answered as taken";
    EXPECT_EQ(ListedBodies(), std::vector<std::string>{"arriving"});
    EXPECT_EQ(StoredBodies(), std::vector<std::string>{"arriving"});

    profile.Reopen();
    ASSERT_TRUE(profile.loaded);
    EXPECT_EQ(ListedBodies(), std::vector<std::string>{"arriving"});
}

// A deletion and a delivery report that meet another process's lock wait for it to go, however
// long it stays, and are written once it has gone, in the order they came: the deleted message
// does not come back at the next start and the report is kept. Nothing failed is told.
TEST_F(HistoryUnderALock, DeletionsAndReportsALockKeptBackAreWrittenOnceItGoes) {
    MessageRecord sent = Message("sent", 101, 1);
    sent.requestId = 77;
    Store().AddMessage(Message("to delete", 100, 0));
    Store().AddMessage(sent);
    Store().AddMessage(Message("kept", 102, 0));
    MessageRecord laterDeleted = Message("reported, then deleted", 103, 1);
    laterDeleted.requestId = 78;
    Store().AddMessage(laterDeleted);
    ASSERT_EQ(StoredBodies().size(), 4u);
    const auto idOf = [this](const std::string& body) {
        for (const auto& entry : Store().GetMessages()) {
            if (entry->record.body == body) {
                return entry->record.id;
            }
        }
        return uint64_t{0};
    };
    StartRetries();
    std::vector<std::string> told;
    Store().SetSaveFailureSink([&told](const std::string& reason) { told.push_back(reason); });
    const std::string statusOfSent = "SELECT msg_status FROM messages WHERE msg_body='sent';";

    auto lock = std::make_unique<FileLock>(path);
    EXPECT_TRUE(Store().DeleteMessage(idOf("to delete")));
    ASSERT_EQ(Store().UpdateMessageStatus(77, 1, 0), 1);
    // The report of a message deleted after it: both reach the row in that order.
    ASSERT_EQ(Store().UpdateMessageStatus(78, 1, 0), 1);
    Store().FinishWrites();
    EXPECT_TRUE(Store().DeleteMessage(idOf("reported, then deleted")));
    // Rounds of the retries while the lock stays: each gives the writer the edits again.
    for (int round = 0; round < 3; ++round) {
        Store().FinishWrites();
        RetryInterval();
    }
    Store().FinishWrites();
    EXPECT_FALSE(Store().Retry());

    lock->Release();
    lock.reset();
    RetryInterval();
    Store().FinishWrites();
    loop.RunUntilIdle();
    EXPECT_EQ(StoredBodies(), (std::vector<std::string>{"sent", "kept"}));
    EXPECT_EQ(Rows(statusOfSent), std::vector<std::string>{"2"});
    EXPECT_TRUE(told.empty()) << "told: " << told.front();
    // Nothing is left for the retries.
    EXPECT_TRUE(Store().Retry());

    profile.Reopen();
    ASSERT_TRUE(profile.loaded);
    EXPECT_EQ(ListedBodies(), (std::vector<std::string>{"kept", "sent"}));
    EXPECT_EQ(Store().GetMessages().back()->record.deliveryStatus, 2);
}

// Once the writer runs, new calls and the operator's messages are numbered and written without
// a statement on the GUI thread's connection, where a commit under way would hold the window.
TEST_F(HistoryUnderALock, NewEntriesAskNothingOfTheFileOnTheGuiThread) {
    Store().AddCalls({CallFrom("201@pbx", 100)});
    Store().AddMessage(Message("stored", 101, 1));
    profile.Reopen();
    ASSERT_TRUE(profile.loaded);
    ASSERT_EQ(ListedBodies(), std::vector<std::string>{"stored"});
    StartRetries();
    int statements = 0;
    sqlite3_trace_v2(
        profile->GetHistoryDb()->Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* count, void*, void*) {
            ++*static_cast<int*>(count);
            return 0;
        },
        &statements);
    std::vector<int64_t> callIds;
    for (int i = 0; i < 3; ++i) {
        callIds.push_back(Store().AddCall(CallFrom("30" + std::to_string(i) + "@pbx", 200 + i)));
        MessageRecord sent = Message("sent " + std::to_string(i), 200 + i, 1);
        sent.id = Store().LastMessageId() + 1;
        Store().AddMessage(sent);
    }
    EXPECT_EQ(statements, 0);
    sqlite3_trace_v2(profile->GetHistoryDb()->Handle(), 0, nullptr, nullptr);
    EXPECT_EQ(callIds, (std::vector<int64_t>{2, 3, 4}));
    Store().FinishWrites();
    loop.RunUntilIdle();
    EXPECT_EQ(Store().UnsavedCount(), 0u);
    EXPECT_EQ(Rows("SELECT id FROM messages ORDER BY id;"),
              (std::vector<std::string>{"1", "2", "3", "4"}));
    std::vector<uint64_t> messageIds;
    for (const auto& entry : Store().GetMessages()) {
        messageIds.push_back(entry->record.id);
    }
    std::sort(messageIds.begin(), messageIds.end());
    EXPECT_EQ(messageIds, (std::vector<uint64_t>{1, 2, 3, 4}));
}

}  // namespace
