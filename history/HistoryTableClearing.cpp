/*
 * Works through a queue of table clears, each deleting its rows by id range a piece per Step, and
 * shrinks the file once the queue has emptied. A job first counts its range (the lowest and
 * highest id, capped below the first row written after the clear was asked for, as RowsWritten
 * reports), then each Step deletes the next slice matching its condition. A lock from another
 * process stops a Step without losing the job's place, so a later Step resumes it; any other
 * failure ends that job and is kept for TakeFailure. Hurry makes the rest of a job go in one
 * statement and interrupts a shrink under way on the connection Shrink registered under a mutex.
 */
#include "history/HistoryTableClearing.h"

#include <sqlite3.h>

#include <algorithm>

#include "history/HistoryRows.h"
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

void HistoryTableClearing::Add(const std::string& table, const std::string& condition) {
    // A clear of every row makes the clears still waiting for part of them needless.
    if (condition.empty()) {
        std::erase_if(jobs_, [&table](const Job& waiting) { return waiting.table == table; });
    }
    Job job;
    job.table = table;
    job.condition = condition;
    jobs_.push_back(job);
    // Any new clear puts off the shrink until the queue is empty again.
    shrinking_ = false;
}

void HistoryTableClearing::RowsWritten(const std::string& table, int64_t firstId) {
    for (Job& job : jobs_) {
        if (job.table == table && !job.counted) {
            // Only jobs not yet counted take it, keeping the lowest: writes from 120 and then from
            // 110 leave 110, and Count caps last at 109.
            job.writtenFrom = std::min(job.writtenFrom.value_or(firstId), firstId);
        }
    }
}

void HistoryTableClearing::GiveUp() {
    jobs_.clear();
    shrinking_ = false;
}

std::string HistoryTableClearing::TakeFailure() {
    std::string failure;
    failure.swap(failure_);
    return failure;
}

bool HistoryTableClearing::Count(SQLiteDatabase& db, Job& job) {
    try {
        // Two lookups at the ends of the key, never a walk over the rows.
        job.next = QueryNumber(db, "SELECT MIN(id) FROM " + job.table + ";");
        job.last = QueryNumber(db, "SELECT MAX(id) FROM " + job.table + ";");
    } catch (const SQLiteException& failure) {
        // A lock leaves the job uncounted so the next Step counts again; other failures reach
        // DeletePiece's handler and end the job.
        if (HistoryRows::IsLockFailure(failure)) {
            return false;
        }
        throw;
    }
    if (job.writtenFrom) {
        job.last = std::min(job.last, *job.writtenFrom - 1);
    }
    job.counted = true;
    return true;
}

int HistoryTableClearing::DeletePiece(SQLiteDatabase& db, Job& job) {
    try {
        if (!job.counted && !Count(db, job)) {
            return 0;
        }
        if (job.next > job.last) {
            return 1;
        }
        // Without hurry a piece spans kIdsPerPiece ids from next, cut at last; with hurry it runs
        // straight to last.
        const int64_t to = hurry_ ? job.last : std::min(job.last, job.next + kIdsPerPiece - 1);
        SQLiteStatement erase(db);
        erase.Sql("DELETE FROM " + job.table + " WHERE id >= @from AND id <= @to" +
                  (job.condition.empty() ? std::string() : " AND (" + job.condition + ")") + ";");
        erase.BindInt64(1, job.next);
        erase.BindInt64(2, to);
        erase.ExecuteAndFree();
        // next moves on only after the delete succeeds, so a piece stopped by a lock is tried
        // again whole.
        job.next = to + 1;
    } catch (const SQLiteException& failure) {
        if (HistoryRows::IsLockFailure(failure)) {
            return 0;
        }
        WriteLog("[HISTORY] Table %s not cleared from id %lld on: %s\n", job.table.c_str(),
                 static_cast<long long>(job.next), failure.Description().c_str());
        failure_ = failure.Description();
        return -1;
    }
    return 1;
}

void HistoryTableClearing::Hurry() {
    hurry_ = true;
    std::lock_guard<std::mutex> lock(shrinkMutex_);
    // Under the same mutex as Shrink's registration: either this sees the connection and
    // interrupts it, or Shrink sees hurry_ and does not start.
    if (shrinkingOn_ != nullptr) {
        sqlite3_interrupt(shrinkingOn_->Handle());
    }
}

void HistoryTableClearing::Shrink(SQLiteDatabase& db, const std::string& sql) {
    {
        std::lock_guard<std::mutex> lock(shrinkMutex_);
        if (hurry_) {
            throw SQLiteException("the console closes", SQLITE_INTERRUPT);
        }
        shrinkingOn_ = &db;
    }
    try {
        db.Execute(sql);
    } catch (const SQLiteException&) {
        std::lock_guard<std::mutex> lock(shrinkMutex_);
        shrinkingOn_ = nullptr;
        throw;
    }
    std::lock_guard<std::mutex> lock(shrinkMutex_);
    shrinkingOn_ = nullptr;
}

bool HistoryTableClearing::ShrinkPiece(SQLiteDatabase& db) {
    try {
        if (hurry_) {
            throw SQLiteException("the console closes", SQLITE_INTERRUPT);
        }
        const int64_t mode = QueryNumber(db, "PRAGMA auto_vacuum;");
        const int64_t freePages = QueryNumber(db, "PRAGMA freelist_count;");
        if (freePages == 0) {
            return false;
        }
        // Mode 2 is incremental auto-vacuum: a piece frees at most kPagesPerPiece pages, and true
        // asks for another Step while free pages remain.
        if (mode == 2) {
            Shrink(db, "PRAGMA incremental_vacuum(" + std::to_string(kPagesPerPiece) + ");");
            return QueryNumber(db, "PRAGMA freelist_count;") > 0;
        }
        const int64_t used = QueryNumber(db, "PRAGMA page_count;") - freePages;
        // A file without auto-vacuum and at most kSwitchPages pages in use is switched over; the
        // new mode takes effect only through this full VACUUM. Larger files and full auto-vacuum
        // are left as they are.
        if (mode == 0 && used <= kSwitchPages) {
            db.Execute("PRAGMA auto_vacuum=INCREMENTAL;");
            Shrink(db, "VACUUM;");
        }
    } catch (const SQLiteException& failure) {
        // The free pages stay in the file and take the next rows.
        if (hurry_) {
            WriteLog(
                "[HISTORY] The history file is not shrunk after the clear: the console "
                "closes, and its free pages take the next rows\n");
        } else {
            WriteLog("[HISTORY] History file not shrunk: %s\n", failure.Description().c_str());
        }
    }
    return false;
}

void HistoryTableClearing::EndJob() {
    jobs_.pop_front();
    // The shrink starts only once the last job has ended.
    shrinking_ = jobs_.empty();
}

HistoryTableClearing::Outcome HistoryTableClearing::Step(SQLiteDatabase& db) {
    if (!jobs_.empty()) {
        Job& job = jobs_.front();
        const int done = DeletePiece(db, job);
        // The job stays at the front with its place kept, so the retry picks up where the lock
        // stopped it.
        if (done == 0) {
            return Outcome::kBlocked;
        }
        // A failed job ends like a finished one, so the jobs behind it still run.
        if (done < 0 || job.next > job.last) {
            EndJob();
        }
    } else if (shrinking_) {
        shrinking_ = ShrinkPiece(db);
    }
    return Pending() ? Outcome::kMore : Outcome::kDone;
}

bool HistoryTableClearing::Finish(SQLiteDatabase& db) {
    for (;;) {
        switch (Step(db)) {
            case Outcome::kDone:
                return true;
            case Outcome::kBlocked:
                return false;
            case Outcome::kMore:
                break;
        }
    }
}
