#pragma once

#include <sqlite3.h>

#include <string>

#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"

// Writes count calls straight into the calls table in one transaction, as a long-used profile
// holds them: "Someone n" (from n = first on) called callee, the call types 1 to typeCycle in
// turn, a second apart.
inline void FillCallsTable(SQLiteDatabase& db, int64_t first, int64_t count,
                           const std::string& callee, int typeCycle = 5) {
    db.Execute("BEGIN;");
    SQLiteStatement insert(db);
    insert.Sql(
        "INSERT INTO calls (caller, callee, duration, calltype, starttime, direction, "
        "dialed_number) VALUES (?, ?, 30, ?, ?, 0, '');");
    for (int64_t n = first; n < first + count; ++n) {
        insert.BindString(1, "\"Someone " + std::to_string(n) + "\" " + std::to_string(400000 + n) +
                                 "@pbx.example");
        insert.BindString(2, callee);
        insert.BindInt(3, static_cast<int>(1 + n % typeCycle));
        insert.BindInt64(4, 1600000000 + n);
        insert.Execute();
        insert.Reset();
    }
    insert.FreeQuery();
    db.Execute("COMMIT;");
}

// Counts the transactions committed on a connection while it lives.
class CommitCount {
public:
    explicit CommitCount(SQLiteDatabase& db) : db_(db) {
        sqlite3_commit_hook(
            db_.Handle(),
            [](void* count) {
                ++*static_cast<int*>(count);
                return 0;
            },
            &count_);
    }
    ~CommitCount() { sqlite3_commit_hook(db_.Handle(), nullptr, nullptr); }
    CommitCount(const CommitCount&) = delete;
    CommitCount& operator=(const CommitCount&) = delete;

    int Count() const { return count_; }

private:
    SQLiteDatabase& db_;
    int count_ = 0;
};
