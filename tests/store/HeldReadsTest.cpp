// Reads held together on a slow disk: one shared lock on the file serves them all, while a write
// among them stays its own transaction and nothing is left locked once they are let go.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "StoreTestSupport.h"
#include "profile/DefaultAccount.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"

namespace {

int CountRows(SQLiteDatabase& db) {
    SQLiteStatement count(db);
    count.Sql("SELECT count(*) AS n FROM t;");
    return count.FetchRow() ? count.GetColumnInt("n") : -1;
}

// Whether another process's writer could write into the file now, without waiting for anyone.
bool OtherCanWrite(const std::string& path) {
    SQLiteDatabase other(path, SQLiteDatabase::kDefaultFlags, nullptr, 0);
    try {
        other.Execute("CREATE TABLE IF NOT EXISTS other (k TEXT);");
        other.Execute("INSERT INTO other VALUES ('x');");
        return true;
    } catch (const SQLiteException& e) {
        const int primary = e.Code() & 0xFF;
        EXPECT_TRUE(primary == SQLITE_BUSY || primary == SQLITE_LOCKED) << e.what();
        return false;
    }
}

TEST(HeldReads, ShareOneLockWhileWritesAmongThemCountAtOnce) {
    struct Row {
        const char* what;
        // What the owner does among its held reads; the rows another connection sees after.
        void (*among)(SQLiteDatabase&);
        int rowsSeenBeforeLetGo;
    };
    const Row rows[] = {
        {"reads only", [](SQLiteDatabase& db) { CountRows(db); }, 1},
        {"a write among them is committed as it ends",
         [](SQLiteDatabase& db) { db.Execute("INSERT INTO t VALUES ('new');"); }, 2},
        {"a failing write throws and leaves nothing",
         [](SQLiteDatabase& db) {
             EXPECT_THROW(db.Execute("INSERT INTO t VALUES ('a'), ('old');"), SQLiteException);
         },
         1},
        {"the owner's transaction counts with its own commit",
         [](SQLiteDatabase& db) {
             SQLiteTransaction transaction(db);
             db.Execute("INSERT INTO t VALUES ('new');");
             EXPECT_TRUE(db.InTransaction());
             transaction.Commit();
         },
         2},
        {"the owner's transaction rolled back leaves nothing",
         [](SQLiteDatabase& db) {
             SQLiteTransaction transaction(db);
             db.Execute("INSERT INTO t VALUES ('new');");
         },
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        const std::string path = dir.path + "/t.db";
        SQLiteDatabase db(path);
        db.Execute("CREATE TABLE t (k TEXT PRIMARY KEY);");
        db.Execute("INSERT INTO t VALUES ('old');");
        db.HoldReadsTogether();
        EXPECT_FALSE(db.InTransaction());
        row.among(db);
        {
            SQLiteDatabase reader(path, SQLiteDatabase::kDefaultFlags, nullptr, 0);
            EXPECT_EQ(row.rowsSeenBeforeLetGo, CountRows(reader));
        }
        // The reads that follow hold the file's lock again: no writer gets in between them.
        EXPECT_EQ(row.rowsSeenBeforeLetGo, CountRows(db));
        EXPECT_FALSE(db.InTransaction());
        EXPECT_FALSE(OtherCanWrite(path));
        db.LetReadsGo();
        EXPECT_TRUE(OtherCanWrite(path));
        // Let go, each statement takes the lock for itself again.
        EXPECT_EQ(row.rowsSeenBeforeLetGo, CountRows(db));
        EXPECT_TRUE(OtherCanWrite(path));
    }
}

// The start reads every store at once, and hands them on free: the history's writer and any
// other process write into them as soon as the profile is open.
TEST(HeldReads, TheStartLeavesNoStoreLocked) {
    CapturedLog log;
    TempDir dir;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the first start, which makes the profile" : "the next start");
        WinProfile profile(dir.Base(), &log.stream);
        profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        ASSERT_TRUE(OpenProfileAtStartUp(profile, DefaultAccountSettings{})) << log.Text();
        for (SQLiteDatabase* db : {profile.GetConfigDb(), profile.GetHistoryDb()}) {
            ASSERT_NE(nullptr, db);
            EXPECT_FALSE(db->InTransaction());
            EXPECT_TRUE(OtherCanWrite(db->Path())) << db->Path();
        }
        EXPECT_TRUE(OtherCanWrite(dir.Base() + "application.db"));
    }
}

}  // namespace
