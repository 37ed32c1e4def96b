#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

class SQLiteDatabase;

// Deletes rows of a history table a piece at a time, then hands the pages they freed back to the
// file system, so that clearing a million calls never holds its thread for long, other work can
// go between the pieces, and the file shrinks afterwards. A clear covers the rows that exist when
// its first piece runs; rows written later stay. Each piece is a transaction of its own: a
// console that ends between pieces leaves the older part of the rows, which Finish (at exit)
// removes first.
//
// Another process's lock stops a piece without ending its clear: the piece is tried again at the
// next Step. Rows written meanwhile by this console's writer are named by RowsWritten, so that a
// clear whose rows were not yet counted when the lock came never reaches them. Any other failure
// ends that clear and is kept for the owner to tell (TakeFailure).
//
// The file shrinks piece by piece once it is in incremental auto-vacuum mode; a file that is not
// (made by an older version) is switched over by one VACUUM when little is left in it, which
// costs what is left, not what was deleted. A file that keeps much after a partial clear keeps
// its size, and its free pages take the next rows. At the exit the file is not shrunk: on a slow
// disk giving the space back takes longer than the exit may, so it is given up (one under way is
// stopped, which leaves the file as it was) and the log says so; the free pages stay in the file.
//
// One owner thread (the history writer's, or the history's own when there is no writer); Hurry
// from any thread.
class HistoryTableClearing {
public:
    // Rows (by id) one piece deletes, and pages one piece gives back.
    static constexpr int64_t kIdsPerPiece = 2500;
    static constexpr int kPagesPerPiece = 1024;
    // A file with at most this many pages in use is switched to incremental auto-vacuum.
    static constexpr int64_t kSwitchPages = 1024;

    enum class Outcome {
        kDone,     // nothing is left
        kMore,     // a piece was done (or a clear ended by a failure); more remain
        kBlocked,  // another process holds the file: the same piece waits for the next Step
    };

    // Queues the deletion of the table's rows that match the condition (SQL text, empty for all);
    // nothing is deleted before the next Step.
    void Add(const std::string& table, const std::string& condition);
    Outcome Step(SQLiteDatabase& db);
    // Every piece that is left, at once, unless a lock stops it; whether nothing is left.
    bool Finish(SQLiteDatabase& db);
    bool Pending() const { return !jobs_.empty() || shrinking_; }
    // The rows written to the table from firstId on came after every clear queued so far.
    void RowsWritten(const std::string& table, int64_t firstId);
    // The clears queued end undone: their file cannot be written.
    void GiveUp();
    // Why the last clear that failed for good did not happen; empty when none did since.
    std::string TakeFailure();
    // The exit: from now on each clear's rest is deleted in one statement, so that the exit
    // waits for what is left to write, not for one commit per piece, and the file is not shrunk
    // (a shrink under way stops). Any thread may call it.
    void Hurry();

private:
    struct Job {
        std::string table;
        std::string condition;
        // Known once the first piece could read the table's ids.
        bool counted = false;
        int64_t next = 0;
        int64_t last = 0;
        // Rows from here on were written after the clear was asked for.
        std::optional<int64_t> writtenFrom;
    };
    // False when the lock stopped it (the job stays as it was).
    bool Count(SQLiteDatabase& db, Job& job);
    // 1 done, 0 stopped by a lock, -1 failed for good.
    int DeletePiece(SQLiteDatabase& db, Job& job);
    // One piece of giving pages back; false when nothing is left to give.
    bool ShrinkPiece(SQLiteDatabase& db);
    // Runs one statement that gives pages back, where Hurry can stop it; throws as Execute does,
    // and when the exit came first.
    void Shrink(SQLiteDatabase& db, const std::string& sql);
    void EndJob();

    std::deque<Job> jobs_;
    bool shrinking_ = false;
    std::string failure_;
    std::atomic<bool> hurry_{false};
    // The connection a shrink runs on now, for Hurry to stop it.
    std::mutex shrinkMutex_;
    SQLiteDatabase* shrinkingOn_ = nullptr;
};
