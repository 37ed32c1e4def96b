/*
 * Clears history rows in pieces. Start fixes each clear's id range from the table's smallest and
 * largest id and queues it. Step deletes one piece of the front clear per call, and once the queue
 * is empty it gives freed pages back until ShrinkPiece finds none left. The queue and the
 * shrinking flag are shared across these calls, and only hurry_ is read from other threads.
 */
#include "store/HistoryTableClearing.h"

#include <algorithm>

#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/WriteLog.h"

namespace {

// One number a query answers; 0 for NULL (an empty table).
int64_t QueryNumber(SQLiteDatabase& db, const std::string& sql) {
    SQLiteStatement query(db);
    query.Sql(sql);
    return query.FetchRow() ? query.GetColumnInt64(0) : 0;
}

}  // namespace

bool HistoryTableClearing::Start(SQLiteDatabase& db, const std::string& table,
                                 const std::string& condition) {
    Job job;
    job.table = table;
    job.condition = condition;
    try {
        // Two lookups at the ends of the key, never a walk over the rows.
        job.next = QueryNumber(db, "SELECT MIN(id) FROM " + table + ";");
        job.last = QueryNumber(db, "SELECT MAX(id) FROM " + table + ";");
    } catch (const SQLiteException& failure) {
        WriteLog("[HISTORY] Table %s not cleared: %s\n", table.c_str(),
                 failure.Description().c_str());
        return false;
    }
    // MAX(id) of an empty table is NULL, which reads as 0, so there is nothing to queue.
    if (job.last == 0) {
        return true;
    }
    // A clear of every row makes the clears still waiting for part of them needless.
    if (condition.empty()) {
        std::erase_if(jobs_, [&table](const Job& waiting) { return waiting.table == table; });
    }
    jobs_.push_back(job);
    // Any shrinking waits until after this new clear; the clear's own end starts the shrinking
    // again.
    shrinking_ = false;
    // Another clear is already under way, so this one waits its turn with its range already fixed.
    if (jobs_.size() > 1) {
        return true;
    }
    if (!DeletePiece(db, jobs_.front())) {
        jobs_.pop_front();
        return false;
    }
    if (jobs_.front().next > jobs_.front().last) {
        jobs_.pop_front();
        shrinking_ = jobs_.empty();
    }
    return true;
}

bool HistoryTableClearing::DeletePiece(SQLiteDatabase& db, Job& job) {
    // With next 1 and last 10000, a piece deletes ids 1 to 2500 and leaves next at 2501. Hurrying
    // deletes everything up to last at once.
    const int64_t to = hurry_ ? job.last : std::min(job.last, job.next + kIdsPerPiece - 1);
    try {
        SQLiteStatement erase(db);
        // The condition is parenthesised so that an OR inside it cannot widen the id range.
        erase.Sql("DELETE FROM " + job.table + " WHERE id >= @from AND id <= @to" +
                  (job.condition.empty() ? std::string() : " AND (" + job.condition + ")") + ";");
        erase.BindInt64(1, job.next);
        erase.BindInt64(2, to);
        erase.ExecuteAndFree();
    } catch (const SQLiteException& failure) {
        WriteLog("[HISTORY] Table %s not cleared from id %lld on: %s\n", job.table.c_str(),
                 static_cast<long long>(job.next), failure.Description().c_str());
        return false;
    }
    job.next = to + 1;
    return true;
}

bool HistoryTableClearing::ShrinkPiece(SQLiteDatabase& db) {
    try {
        const int64_t mode = QueryNumber(db, "PRAGMA auto_vacuum;");
        const int64_t freePages = QueryNumber(db, "PRAGMA freelist_count;");
        if (freePages == 0) {
            return false;
        }
        // Mode 2 is incremental: the result stays true while free pages remain for the next piece.
        if (mode == 2) {
            db.Execute(hurry_
                           ? std::string("PRAGMA incremental_vacuum;")
                           : "PRAGMA incremental_vacuum(" + std::to_string(kPagesPerPiece) + ");");
            return QueryNumber(db, "PRAGMA freelist_count;") > 0;
        }
        const int64_t used = QueryNumber(db, "PRAGMA page_count;") - freePages;
        // A file in mode 0 (none) with little in use is switched and vacuumed once. A file in full
        // auto-vacuum mode, or a large one, is left as it is.
        if (mode == 0 && used <= kSwitchPages) {
            db.Execute("PRAGMA auto_vacuum=INCREMENTAL;");
            db.Execute("VACUUM;");
        }
    } catch (const SQLiteException& failure) {
        // The free pages stay in the file and take the next rows.
        WriteLog("[HISTORY] History file not shrunk: %s\n", failure.Description().c_str());
    }
    return false;
}

bool HistoryTableClearing::Step(SQLiteDatabase& db) {
    if (!jobs_.empty()) {
        Job& job = jobs_.front();
        // A failed piece drops its clear just as a finished one does. Shrinking starts only once
        // the queue has emptied.
        if (!DeletePiece(db, job) || job.next > job.last) {
            jobs_.pop_front();
            shrinking_ = jobs_.empty();
        }
        return Pending();
    }
    if (shrinking_) {
        shrinking_ = ShrinkPiece(db);
    }
    return Pending();
}

void HistoryTableClearing::Finish(SQLiteDatabase& db) {
    while (Step(db)) {
    }
}
