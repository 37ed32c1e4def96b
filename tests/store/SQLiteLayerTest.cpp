/*
 * Tests for the SQLite wrapper on real files in temporary folders: new files readable only by
 * their owner, values bound by name and by position, failures thrown with file, line and SQLite's
 * text, whole-cell blob reads, scoped transactions alone and nested, a write that waits out
 * another connection's lock, and the cause a failing disk is described by. The lock test works
 * through SleepReportingVfs, whose registration and hook are static and last for the whole
 * process, so the test clears the hook before it ends. The disk test runs its rows only in a child
 * process, where faults are injected and healed around each statement.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "StoreTestSupport.h"
#include "store/SQLiteBlob.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"
#include "support/DiskFaults.h"

namespace {

// Checks the new file's mode and that each value, including a text full of SQL, comes back
// unchanged by column name.
TEST(SQLiteLayer, CreatesOwnerOnlyFileAndRoundTripsValuesByPositionAndName) {
    TempDir dir;
    const std::string path = dir.path + "/t.db";
    SQLiteDatabase db(path);
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    // Masking with 0777 drops the file type bits, so 0600 means read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    db.Execute("CREATE TABLE t (k TEXT, n INTEGER, b BLOB);");
    SQLiteStatement insert(db);
    insert.Sql("INSERT INTO t (k, n, b) VALUES (@k, @n, @b);");
    // A text from outside with quotes and SQL in it is only ever a value.
    const std::string hostile = "x'); DROP TABLE t; --";
    // Named parameters are bound by their full placeholder text, the "@" included.
    insert.BindString("@k", hostile);
    insert.BindInt("@n", -7);
    const unsigned char bytes[] = {0, 1, 2, 255};
    insert.BindBlob("@b", bytes, sizeof bytes);
    insert.Execute();
    // Reset lets the same prepared insert run again; the binds below are by 1-based position, so
    // 1, 2 and 3 are k, n and b.
    insert.Reset();
    insert.BindString(1, "0101");
    insert.BindInt(2, 5);
    // A null pointer with a length of 10 is expected to store NULL, as the second row's checks
    // show.
    insert.BindBlob(3, nullptr, 10);
    insert.ExecuteAndFree();
    // ExecuteAndFree finalizes as well as runs, so the statement is no longer prepared.
    EXPECT_FALSE(insert.IsPrepared());

    SQLiteStatement query(db);
    query.Sql("SELECT k, n, b FROM t ORDER BY rowid;");
    // ORDER BY rowid returns the named-parameter row first, then the positional one.
    ASSERT_TRUE(query.FetchRow());
    EXPECT_EQ(hostile, query.GetColumnString("k"));
    EXPECT_EQ(-7, query.GetColumnInt("n"));
    EXPECT_EQ(std::vector<uint8_t>({0, 1, 2, 255}), query.GetColumnBlob("b"));
    ASSERT_TRUE(query.FetchRow());
    EXPECT_EQ("0101", query.GetColumnString("k"));
    EXPECT_TRUE(query.IsColumnNull("b"));
    // A NULL cell reads as a null C string rather than an empty one.
    EXPECT_EQ(nullptr, query.GetColumnCString("b"));
    EXPECT_FALSE(query.FetchRow());
}

// The message starts with "file: " and carries "line: " and "error: " lines, the last holding
// SQLite's own text.
TEST(SQLiteLayer, FailuresThrowWithFileLineAndSqliteText) {
    TempDir dir;
    SQLiteDatabase db(dir.path + "/t.db");
    SQLiteStatement statement(db);
    try {
        statement.Sql("SELECT * FROM missing;");
        // Reached only if the prepare of a missing table returned instead of throwing.
        FAIL() << "prepare of a missing table must throw";
    } catch (const SQLiteException& e) {
        std::string text = e.what();
        EXPECT_EQ(0u, text.find("file: "));
        EXPECT_NE(std::string::npos, text.find("\nline: "));
        EXPECT_NE(std::string::npos, text.find("\nerror: no such table: missing\n"));
    }
    db.Execute("CREATE TABLE t (k TEXT PRIMARY KEY);");
    statement.Sql("INSERT INTO t (k) VALUES (?);");
    statement.BindString(1, "a");
    statement.Execute();
    statement.Reset();
    EXPECT_THROW(statement.Execute(), SQLiteException);  // same key again
    // A parameter name absent from the SQL and a column name absent from the result both throw
    // instead of being ignored.
    EXPECT_THROW(statement.BindString("@nope", "x"), SQLiteException);
    EXPECT_THROW(statement.GetColumnString("nope"), SQLiteException);
    // The constructor does not create missing folders, so opening in one throws.
    EXPECT_THROW(SQLiteDatabase(dir.path + "/no/such/folder/x.db"), SQLiteException);
}

TEST(SQLiteLayer, BlobReadsWholeCellAndNullCellCannotBeOpened) {
    TempDir dir;
    SQLiteDatabase db(dir.path + "/t.db");
    db.Execute("CREATE TABLE p (x TEXT, picture BLOB);");
    db.Execute("INSERT INTO p VALUES ('a', x'0A0B0C');");
    db.Execute("INSERT INTO p VALUES ('b', NULL);");
    SQLiteBlob blob(db, "main", "p", "picture", 1, 0);
    ASSERT_EQ(3, blob.GetBlobSize());
    std::vector<uint8_t> buffer(3);
    blob.ReadBlob(buffer.data(), 3, 0);
    EXPECT_EQ(std::vector<uint8_t>({10, 11, 12}), buffer);
    // Three bytes from offset 1 would end one byte past the three-byte cell, so the read throws
    // instead of returning a short buffer.
    EXPECT_THROW(blob.ReadBlob(buffer.data(), 3, 1), SQLiteException);
    // Row 2's picture is NULL, and opening it as a blob throws.
    EXPECT_THROW(SQLiteBlob(db, "main", "p", "picture", 2, 0), SQLiteException);
}

TEST(SQLiteLayer, TransactionRollsBackUnlessCommitted) {
    TempDir dir;
    SQLiteDatabase db(dir.path + "/t.db");
    db.Execute("CREATE TABLE t (k TEXT);");
    db.Execute("INSERT INTO t VALUES ('old');");
    auto count = [&db] {
        SQLiteStatement q(db);
        q.Sql("SELECT count(*) AS n FROM t;");
        q.FetchRow();
        return q.GetColumnInt("n");
    };
    {
        // A transaction leaving scope without Commit rolls back; within it, the same connection
        // already sees its own delete.
        SQLiteTransaction transaction(db);
        db.Execute("DELETE FROM t;");
        EXPECT_EQ(0, count());
    }
    EXPECT_EQ(1, count());
    // The rollback also ends the transaction, so nothing is left open on the connection.
    EXPECT_FALSE(db.InTransaction());
    {
        SQLiteTransaction transaction(db);
        db.Execute("DELETE FROM t;");
        transaction.Commit();
    }
    EXPECT_EQ(0, count());
}

// The system's file layer under another name, telling when SQLite sleeps: it sleeps only while
// it waits for a lock that another connection holds. The first sleep runs the hook once.
class SleepReportingVfs {
public:
    // Connections reach this file layer only by passing this name; it is registered as no default.
    static constexpr const char* kName = "halyx-sleep-reporting";

    static void OnFirstSleep(std::function<void()> hook) {
        // Registered once per process; every later call only replaces the hook.
        static bool registered = false;
        if (!registered) {
            real_ = sqlite3_vfs_find(nullptr);
            vfs_ = *real_;
            vfs_.zName = kName;
            vfs_.xSleep = &Sleep;
            sqlite3_vfs_register(&vfs_, 0);
            registered = true;
        }
        hook_ = std::move(hook);
    }

private:
    // The hook is moved out and cleared before it runs, so it runs at most once even if the hook
    // itself makes SQLite sleep; the real sleep still follows.
    static int Sleep(sqlite3_vfs*, int microseconds) {
        if (hook_) {
            auto hook = std::move(hook_);
            hook_ = nullptr;
            hook();
        }
        return real_->xSleep(real_, microseconds);
    }

    static inline sqlite3_vfs vfs_{};
    static inline sqlite3_vfs* real_ = nullptr;
    static inline std::function<void()> hook_;
};

TEST(SQLiteLayer, AWriteWaitsOutAnotherConnectionsBriefTransaction) {
    TempDir dir;
    const std::string path = dir.path + "/t.db";
    SQLiteDatabase holder(path);
    holder.Execute("CREATE TABLE t (k TEXT);");
    // BEGIN IMMEDIATE takes the write lock at once, so the other connection's insert meets a held
    // lock and must wait.
    holder.Execute("BEGIN IMMEDIATE;");
    holder.Execute("INSERT INTO t VALUES ('first');");
    // The holder's transaction ends while the writer waits for it, from the writer's own wait
    // (SQLite guards each connection itself), so no clock decides who comes first.
    bool waited = false;
    SleepReportingVfs::OnFirstSleep([&] {
        waited = true;
        holder.Execute("COMMIT;");
    });
    std::string failure;
    // The writer needs its own thread and connection: only a second connection blocks on the
    // holder's lock and sleeps.
    std::thread writer([&] {
        try {
            SQLiteDatabase other(path, SQLiteDatabase::kDefaultFlags, SleepReportingVfs::kName);
            other.Execute("INSERT INTO t VALUES ('second');");
        } catch (const SQLiteException& e) {
            failure = e.what();
        }
    });
    writer.join();
    // Clears the hook so a later sleep in this process cannot run a lambda holding this test's
    // finished locals.
    SleepReportingVfs::OnFirstSleep(nullptr);
    EXPECT_TRUE(failure.empty()) << failure;
    EXPECT_TRUE(waited);
    // If the hook never ran, the holder still holds its transaction; committing it lets the count
    // below be read.
    if (holder.InTransaction()) {
        holder.Execute("COMMIT;");
    }
    SQLiteStatement count(holder);
    count.Sql("SELECT count(*) AS n FROM t;");
    ASSERT_TRUE(count.FetchRow());
    // If the writer threw, only 'first' was committed, so one row is expected; otherwise both.
    EXPECT_EQ(failure.empty() ? 2 : 1, count.GetColumnInt("n"));
}

TEST(SQLiteLayer, ATransactionInsideAnotherCountsOnlyWithTheOuterCommit) {
    struct Row {
        const char* what;
        bool innerCommits;
        bool outerCommits;
        int rows;  // after both scopes; the table starts with one
    };
    const Row rows[] = {
        {"both commit", true, true, 3},
        {"the inner rolls back, the outer goes on", false, true, 2},
        {"the outer rolls back what the inner committed", true, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        SQLiteDatabase db(dir.path + "/t.db");
        db.Execute("CREATE TABLE t (k TEXT);");
        db.Execute("INSERT INTO t VALUES ('old');");
        {
            SQLiteTransaction outer(db);
            db.Execute("INSERT INTO t VALUES ('outer');");
            {
                SQLiteTransaction inner(db);
                db.Execute("INSERT INTO t VALUES ('inner');");
                if (row.innerCommits) {
                    inner.Commit();
                }
            }
            // The outer transaction stays open after the inner scope, whether the inner committed
            // or rolled back.
            EXPECT_TRUE(db.InTransaction());
            if (row.outerCommits) {
                outer.Commit();
            }
        }
        EXPECT_FALSE(db.InTransaction());
        SQLiteStatement q(db);
        q.Sql("SELECT count(*) AS n FROM t;");
        ASSERT_TRUE(q.FetchRow());
        // Traced from one 'old' row: both commit give 3; an inner rollback keeps old and outer, 2;
        // an outer rollback undoes the inner's commit too, leaving 1.
        EXPECT_EQ(q.GetColumnInt("n"), row.rows);
    }
}

// What a failing disk did is told by its cause, whatever SQLite calls it and whatever failed on
// the connection before: a full disk after a read or write error is full, a file system without
// locks is no other process's lock (and is not waited for as one), a disk out of file entries is
// neither a file that went nor a full one, and a file the disk cannot read is no damaged file
// (never set aside as one).
TEST(SQLiteLayer, AFailingDiskIsDescribedByItsOwnCause) {
    // In the parent process the test only hands itself to a child and returns; the rows run and
    // faults are injected in the child alone.
    if (!DiskFaults::InChild()) {
        DiskFaults::RunThisTestInChild();
        return;
    }
    using DiskFaults::Fault;
    struct Row {
        const char* name;
        std::optional<Fault> before;  // met by an earlier statement of the same connection
        Fault fault;
        const char* says;
        bool readOnly;  // the file is opened and read, not written
    };
    const Row rows[] = {
        {"a full disk", std::nullopt, {ENOSPC, "writes"}, "the disk is full", false},
        {"a full disk after a read or write error",
         Fault{EIO, "writes"},
         {ENOSPC, "writes"},
         "the disk is full",
         false},
        {"a used-up quota", std::nullopt, {EDQUOT, "writes"}, "quota of your account", false},
        {"a file system without locks",
         std::nullopt,
         {ENOLCK, "locks"},
         "does not support file locks",
         false},
        {"no file entries left, space left",
         std::nullopt,
         {ENOSPC, "creates"},
         "file entries (inodes) are used up",
         false},
        {"a disk that fails every read and write",
         std::nullopt,
         {EIO, "all"},
         "the disk reported a read or write error",
         true},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own file, cause1.db, cause2.db and so on, so no row meets another's
        // leftovers.
        const std::string path = DiskFaults::Folder() + "/cause" + std::to_string(++n) + ".db";
        {
            SQLiteDatabase made(path);
            made.Execute("CREATE TABLE t (v INTEGER);");
            made.Execute("INSERT INTO t VALUES (1);");
        }
        SQLiteDatabase db(path, SQLiteDatabase::kDefaultFlags, nullptr, 50);
        // Runs the row's step once and returns what it threw, or nothing if it succeeded.
        const auto failure = [&db, &row]() -> std::optional<SQLiteException> {
            try {
                if (row.readOnly) {
                    std::string reason;
                    EXPECT_TRUE(db.IsReadable(reason)) << "taken for a damaged file: " << reason;
                } else {
                    db.Execute("INSERT INTO t VALUES (2);");
                }
            } catch (const SQLiteException& e) {
                return e;
            }
            return std::nullopt;
        };
        // The earlier fault is met and healed first, so the row's fault hits a connection that has
        // already failed once.
        if (row.before) {
            DiskFaults::Fail(*row.before);
            EXPECT_TRUE(failure().has_value());
            DiskFaults::Heal();
        }
        DiskFaults::Fail(row.fault);
        const std::optional<SQLiteException> met = failure();
        DiskFaults::Heal();
        ASSERT_TRUE(met.has_value());
        EXPECT_NE(met->Description().find(row.says), std::string::npos) << met->Description();
        // A phrase is forbidden unless it is part of the expected text: for "a full disk after a
        // read or write error" the expected "the disk is full" contains "is full", so only that
        // phrase may appear, and "read or write error" must not.
        for (const char* never :
             {"read or write error", "locked", "malformed", "no longer exists", "is full"}) {
            if (std::string(row.says).find(never) == std::string::npos) {
                EXPECT_EQ(met->Description().find(never), std::string::npos) << met->Description();
            }
        }
        // What the history waits out as another process's lock is a lock only.
        const int primary = met->Code() & 0xFF;
        EXPECT_NE(primary, SQLITE_BUSY);
        EXPECT_NE(primary, SQLITE_LOCKED);
        // The log keeps SQLite's own words beside the cause.
        EXPECT_NE(std::string(met->what()).find("SQLite: "), std::string::npos) << met->what();
    }
}

}  // namespace
