#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

class SQLiteDatabase;

// Deletes rows of a history table a piece at a time, then hands the pages they freed back to the
// file system, so that clearing a million calls never holds the GUI thread for long and the file
// shrinks afterwards. A clear covers the rows that exist when it starts; rows written later stay.
// Each piece is a transaction of its own: a console that ends between pieces leaves the older
// part of the rows, which Finish (at exit) removes first.
//
// The file shrinks piece by piece once it is in incremental auto-vacuum mode; a file that is not
// (made by an older version) is switched over by one VACUUM when little is left in it, which
// costs what is left, not what was deleted. A file that keeps much after a partial clear keeps
// its size, and its free pages take the next rows.
//
// One owner thread: the store's (the GUI thread), or the history writer's for the clears it runs;
// Hurry from any thread.
class HistoryTableClearing {
public:
    // Rows (by id) one piece deletes, and pages one piece gives back.
    static constexpr int64_t kIdsPerPiece = 2500;
    static constexpr int kPagesPerPiece = 1024;
    // A file with at most this many pages in use is switched to incremental auto-vacuum.
    static constexpr int64_t kSwitchPages = 1024;

    // Queues the deletion of the table's rows that match the condition (SQL text, empty for all)
    // and runs the first piece. False when that piece failed (the rows stay, and so does the rest
    // of the queue).
    bool Start(SQLiteDatabase& db, const std::string& table, const std::string& condition);
    // One more piece; true while work remains. A piece that fails ends its clear: the rows it
    // did not reach stay.
    bool Step(SQLiteDatabase& db);
    // Every piece that is left, at once.
    void Finish(SQLiteDatabase& db);
    bool Pending() const { return !jobs_.empty() || shrinking_; }
    // From now on each clear's rest is deleted, and the freed pages given back, in one statement
    // each: the exit waits for what is left to write, not for one commit per piece. Any thread
    // may call it.
    void Hurry() { hurry_ = true; }

private:
    struct Job {
        std::string table;
        std::string condition;
        int64_t next = 0;
        int64_t last = 0;
    };
    bool DeletePiece(SQLiteDatabase& db, Job& job);
    // One piece of giving pages back; false when nothing is left to give.
    bool ShrinkPiece(SQLiteDatabase& db);

    std::deque<Job> jobs_;
    bool shrinking_ = false;
    std::atomic<bool> hurry_{false};
};
