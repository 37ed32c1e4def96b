// Calls in bulk: a burst is one transaction and lands where a sort of the whole list would put it,
// the list keeps the newest calls (never one whose row is not written), and clearing a large
// table goes a piece at a time, keeps the calls that came since and gives the space back.
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "HistoryRecords.h"
#include "ProfileFixture.h"
#include "history/CHistoryManager.h"
#include "history/HistoryTableClearing.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/CallsTable.h"
#include "support/CapturedLog.h"
#include "support/SlowDisk.h"
#include "support/TempDir.h"

namespace {

class HistoryBulk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile.loaded);
        profile->GetConfig()->GetHudConfig().queueSipPhone = "101@pbx";
    }

    CHistoryManager& Store() { return *profile->GetHistoryManager(); }
    SQLiteDatabase& Db() { return *profile->GetHistoryDb(); }

    static CallHistoryRecord BulkCall(int n, int64_t start, int type = 4) {
        CallHistoryRecord record;
        record.callType = type;
        record.startTime = start;
        record.duration = n % 97;
        record.caller.storedText =
            "\"Caller " + std::to_string(n) + "\" " + std::to_string(n) + "@pbx";
        record.caller.Parse();
        record.callee.storedText = "101@pbx";
        record.callee.Parse();
        return record;
    }
    // Read on a connection of its own, which waits out the writer's commits.
    int64_t Count(const std::string& where = "1") {
        SQLiteDatabase reader(Store().HistoryFile(), SQLITE_OPEN_READONLY);
        SQLiteStatement count(reader);
        count.Sql("SELECT COUNT(*) FROM calls WHERE " + where + ";");
        return count.FetchRow() ? count.GetColumnInt64(0) : -1;
    }
    uintmax_t FileSize() { return std::filesystem::file_size(Store().HistoryFile()); }
    // Runs the writer's clear to its end, its outcomes applied on this thread as the loop would;
    // the number of times the rows left were seen to change (at most one piece is done between
    // two applies), or -1 when it did not end within a bound only a hang reaches.
    int ClearInPieces() {
        int changes = 0;
        int64_t left = Count();
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Store().IsClearing()) {
            if (std::chrono::steady_clock::now() > bound) {
                return -1;
            }
            if (!Store().WaitForWriter(bound)) {
                return -1;
            }
            Store().WritesPending();
            const int64_t now = Count();
            if (now != left) {
                ++changes;
                left = now;
            }
        }
        return changes;
    }
    LoadedProfile profile;
    ManualClock clock;
    HeadlessLoop loop{clock};
};

// Whether a comes before b in the list sorted by that column and direction (0 descending).
bool BulkBefore(int column, int direction, const CallHistoryRecord& a, const CallHistoryRecord& b) {
    auto order = [direction](const auto& x, const auto& y) {
        return direction != 0 ? x < y : y < x;
    };
    auto lowered = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        return text;
    };
    switch (column) {
        case 0:
            return order(lowered(a.caller.storedText), lowered(b.caller.storedText));
        case 2:
            // By time the calls stand in the order they came, as their ids do within a run.
            return order(a.id, b.id);
        case 3:
            return order(a.callType, b.callType);
        case 4:
            return order(a.duration, b.duration);
        default:
            return false;
    }
}

// Whatever the sort, a burst is written in one transaction, each row in the order the records
// came, and the list ends as a stable sort of the whole of it would leave it.
TEST_F(HistoryBulk, ABurstIsOneWriteAndLandsWhereASortWouldPutIt) {
    struct Case {
        int column;
        int direction;
    } cases[] = {{2, 0}, {2, 1}, {0, 0}, {4, 1}, {3, 0}, {7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "/" << c.direction);
        Store().ClearAll();
        Db().Execute("DELETE FROM calls;");
        Store().SortCalls(c.column, c.direction);
        std::vector<CallHistoryRecord> first;
        for (int n = 0; n < 40; ++n) {
            first.push_back(BulkCall(n, 1000 + (n * 7) % 13));
        }
        Store().AddCalls(first);
        std::vector<CallHistoryRecord> burst;
        for (int n = 40; n < 140; ++n) {
            burst.push_back(BulkCall(n, 1000 + (n * 11) % 17, 1 + n % 5));
        }
        std::vector<int64_t> ids;
        {
            CommitCount commits(Db());
            ids = Store().AddCalls(burst);
            EXPECT_EQ(commits.Count(), 1);
        }
        ASSERT_EQ(ids.size(), burst.size());
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        EXPECT_EQ(Count(), 140);

        // What a stable sort of the calls in the order they came would give.
        std::vector<const CallHistoryEntry*> listed;
        for (const auto& entry : Store().GetCalls()) {
            listed.push_back(entry.get());
        }
        std::vector<const CallHistoryEntry*> expected = listed;
        std::sort(expected.begin(), expected.end(),
                  [](auto* a, auto* b) { return a->record.id < b->record.id; });
        std::stable_sort(expected.begin(), expected.end(), [&c](auto* a, auto* b) {
            return BulkBefore(c.column, c.direction, a->record, b->record);
        });
        EXPECT_EQ(listed, expected);
    }
}

// While the console runs the list keeps the newest kListLimit calls; every row stays in the
// table, and a call whose row could not be written is never dropped from the list.
TEST_F(HistoryBulk, TheListKeepsTheNewestCallsAndNeverAnUnsavedOne) {
    const size_t limit = CHistoryManager::kListLimit;
    std::vector<CallHistoryRecord> burst;
    for (size_t n = 0; n < limit + 700; ++n) {
        burst.push_back(BulkCall(static_cast<int>(n), static_cast<int64_t>(n)));
        if (burst.size() == 500) {
            Store().AddCalls(burst);
            burst.clear();
            if (n + 1 == 1000) {
                // A filtered list made from the oldest calls, part of which the limit drops
                // later.
                Store().SetCallFilter(CHistoryManager::kCallTypes4And5);
                ASSERT_FALSE(Store().GetFilteredCalls().empty());
            }
        }
    }
    Store().AddCalls(burst);
    EXPECT_EQ(Count(), static_cast<int64_t>(limit + 700));
    ASSERT_EQ(Store().GetCalls().size(), limit);
    int64_t smallest = std::numeric_limits<int64_t>::max();
    for (const auto& entry : Store().GetCalls()) {
        smallest = std::min(smallest, entry->record.id);
    }
    EXPECT_EQ(smallest, 701);
    // The filtered list was made before; it lost the dropped calls with the list, and points
    // only at calls the list still holds.
    ASSERT_FALSE(Store().GetFilteredCalls().empty());
    for (const CallHistoryEntry* entry : Store().GetFilteredCalls()) {
        const bool held = std::any_of(Store().GetCalls().begin(), Store().GetCalls().end(),
                                      [entry](const auto& call) { return call.get() == entry; });
        ASSERT_TRUE(held);
        EXPECT_GE(entry->record.id, 701);
    }

    Db().Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON calls BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    std::vector<CallHistoryRecord> refused;
    for (int n = 0; n < 30; ++n) {
        refused.push_back(BulkCall(90000 + n, 5000000 + n));
    }
    Store().AddCalls(refused);
    EXPECT_EQ(Store().UnsavedCalls(), 30u);
    EXPECT_EQ(Store().GetCalls().size(), limit);
    Db().Execute("DROP TRIGGER refuse;");
    Store().AddCall(BulkCall(99999, 6000000));
    EXPECT_EQ(Store().UnsavedCalls(), 0u);
    EXPECT_EQ(Count(), static_cast<int64_t>(limit + 731));
}

// A clear of a large table goes to the writer a piece at a time; calls that came since stay; then
// the file gives its space back. A clear of one kind keeps the others. At exit a clear still
// running is finished.
TEST_F(HistoryBulk, ClearingALargeTableGoesInPiecesAndGivesTheSpaceBack) {
    struct Case {
        int filter;
        const char* gone;  // rows that must go
        bool shrinks;
        bool finishAtExit;
    } cases[] = {
        {CHistoryManager::kAllCallTypes, "1", true, false},
        {CHistoryManager::kCallType3, "calltype = 3", false, false},
        {CHistoryManager::kAllCallTypes, "1", true, true},
    };
    Store().StartRetries(loop);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        Store().ClearAll();
        Db().Execute("DELETE FROM calls;");
        FillCallsTable(Db(), 0, 60000, "101@pbx");
        const int64_t kept = Count("NOT (" + std::string(c.gone) + ")");
        const uintmax_t before = FileSize();
        Store().SetCallFilter(c.filter);
        ASSERT_TRUE(Store().ClearCalls(1));
        EXPECT_TRUE(Store().IsClearing());
        EXPECT_GT(Count(c.gone), 0);
        // A call that comes meanwhile is not part of the clear.
        Store().AddCall(BulkCall(7, 1700000000, 3));
        if (c.finishAtExit) {
            Store().ClearAll();
        } else {
            EXPECT_GT(ClearInPieces(), 5);
        }
        EXPECT_FALSE(Store().IsClearing());
        EXPECT_EQ(Count(c.gone), 1);
        EXPECT_EQ(Count("starttime = 1700000000"), 1);
        EXPECT_EQ(Count(), kept + 1);
        if (c.shrinks) {
            EXPECT_LT(FileSize(), before / 20);
        }
    }
}

// A clear of a large table on a slow disk lets what arrives meanwhile go between its pieces:
// each message that arrives is committed and answered once at most the piece under way and the
// next have deleted their rows, not after the whole clear.
TEST_F(HistoryBulk, MessagesArrivingDuringAClearWaitForOnePieceAtMost) {
    FillCallsTable(Db(), 0, 100000, "101@pbx");
    SlowDisk disk(profile.dir.path);
    disk.SetSyncTime(std::chrono::milliseconds(20));
    Store().StartRetries(loop);
    ASSERT_TRUE(Store().ClearCalls(1));
    int answered = 0;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Store().IsClearing() && answered < 4) {
        SCOPED_TRACE(answered);
        const MessageRecord arrived = TextMessage("while clearing", 1700000000 + answered);
        const int64_t before = Count();
        std::vector<uint64_t> ids;
        Store().AddArrivedMessages({arrived},
                                   [&ids](const std::vector<uint64_t>& told) { ids = told; });
        while (ids.empty()) {
            ASSERT_TRUE(Store().WaitForWriter(bound)) << "the writer hung";
            Store().WritesPending();
        }
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_NE(ids[0], 0u);
        EXPECT_LE(before - Count(), 2 * HistoryTableClearing::kIdsPerPiece);
        ++answered;
    }
    EXPECT_EQ(answered, 4);
    EXPECT_GT(Count(), 0) << "the clear ended before the messages were answered";
}

}  // namespace

namespace {

// A file of cleared calls and how far the exit let the clear's shrink go.
struct ShrinkAtExit {
    const char* name;
    bool incremental;  // the file gives pages back a piece at a time; else one VACUUM switches it
    bool duringTheShrink;  // the exit comes while the shrink runs; else before it starts
};

// On the clearing's connection: once a statement that gives pages back starts, the exit comes
// at its next step.
struct ExitDuringShrink {
    HistoryTableClearing* clearing = nullptr;
    bool shrinking = false;
    bool came = false;
};

int64_t ShrinkNumber(SQLiteDatabase& db, const std::string& sql) {
    SQLiteStatement query(db);
    query.Sql(sql);
    return query.FetchRow() ? query.GetColumnInt64(0) : -1;
}

}  // namespace

// At the exit the file is not shrunk after a clear, on a slow disk longer than the exit may take:
// a shrink not begun is not begun, one under way stops and leaves the file as it was, the log
// says so, and the rows are gone all the same.
TEST(HistoryClearAtExit, TheFileIsNotShrunkAndTheLogSaysSo) {
    const ShrinkAtExit cases[] = {
        {"one VACUUM, the exit before it", false, false},
        {"one VACUUM, the exit during it", false, true},
        {"incremental, the exit during a piece", true, true},
    };
    for (const ShrinkAtExit& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        TempDir dir;
        SQLiteDatabase db(dir.path + "/history.db");
        if (c.incremental) {
            db.Execute("PRAGMA auto_vacuum=INCREMENTAL;");
        }
        db.Execute("CREATE TABLE calls (id INTEGER PRIMARY KEY, caller TEXT);");
        db.Execute("BEGIN;");
        for (int n = 0; n < 20000; ++n) {
            db.Execute("INSERT INTO calls (caller) VALUES ('" + std::string(100, 'a' + n % 26) +
                       "');");
        }
        db.Execute("COMMIT;");
        HistoryTableClearing clearing;
        ExitDuringShrink exit{&clearing};
        sqlite3_trace_v2(
            db.Handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void* sql) {
                const std::string text = static_cast<const char*>(sql);
                if (text.rfind("VACUUM", 0) == 0 ||
                    text.rfind("PRAGMA incremental_vacuum", 0) == 0) {
                    static_cast<ExitDuringShrink*>(context)->shrinking = true;
                }
                return 0;
            },
            &exit);
        if (c.duringTheShrink) {
            sqlite3_progress_handler(
                db.Handle(), 1,
                [](void* context) {
                    auto& exit = *static_cast<ExitDuringShrink*>(context);
                    if (exit.shrinking && !exit.came) {
                        exit.came = true;
                        exit.clearing->Hurry();
                    }
                    return 0;
                },
                &exit);
        }
        clearing.Add("calls", "");
        if (!c.duringTheShrink) {
            clearing.Hurry();
        }
        int steps = 0;
        while (clearing.Step(db) != HistoryTableClearing::Outcome::kDone && steps < 100) {
            ++steps;
        }
        sqlite3_progress_handler(db.Handle(), 0, nullptr, nullptr);
        EXPECT_FALSE(clearing.Pending());
        EXPECT_EQ(exit.came, c.duringTheShrink);
        EXPECT_EQ(ShrinkNumber(db, "SELECT COUNT(*) FROM calls;"), 0);
        EXPECT_GT(ShrinkNumber(db, "PRAGMA freelist_count;"), 100) << "the file was shrunk";
        EXPECT_EQ(ShrinkNumber(db, "PRAGMA auto_vacuum;"), c.incremental ? 2 : 0);
        EXPECT_NE(log.Text().find("[HISTORY] The history file is not shrunk after the clear: the "
                                  "console closes"),
                  std::string::npos)
            << log.Text();
    }
}
