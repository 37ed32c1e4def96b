#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "store/StoreFileKey.h"

class SQLiteDatabase;

// Writes to history.db on a thread of its own, through a connection of its own, so that neither
// another process's lock nor a disk slow to confirm its writes ever holds the thread that owns
// the history. Each job is a piece of work for the writer's thread and what its owner does with
// the outcome on its own thread; jobs run in the order they were queued, and their outcomes are
// applied in that order too.
//
// The owner's thread queues jobs and applies what is done (ApplyDone) once wake tells it, from
// the writer's thread, that a job has ended; Finish waits for every job (the exit only). The
// destructor ends the writer after the job under way; jobs still queued are dropped unrun.
class HistoryWriter {
public:
    // Runs on the writer's thread; db is null when the file could not be opened.
    using Work = std::function<void(SQLiteDatabase* db)>;
    // Runs on the owner's thread, after its work.
    using Apply = std::function<void()>;

    // How long a statement of the writer waits for another process's lock before it gives up
    // (what it gave up is its owner's to hand it again).
    static constexpr std::chrono::milliseconds kLockWait{3000};

    // path: the database file; wake: called on the writer's thread after each job; opened: the
    // file the owner opened at path. The writer writes into that file alone: once the name leads
    // elsewhere or nowhere, or another writer changed the file (Fate), every job is given no
    // database. lockWait: kLockWait unless a test that holds the file wants the writer to give
    // up sooner.
    HistoryWriter(std::string path, std::function<void()> wake,
                  std::optional<StoreFileKey> opened = std::nullopt,
                  std::chrono::milliseconds lockWait = kLockWait);
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void Queue(Work work, Apply apply);
    // Applies the outcomes of the jobs done so far, in order; how many.
    size_t ApplyDone();
    // An outcome is being applied now (the owner's thread): the writer must outlive it.
    bool Applying() const { return applying_; }
    // Waits until every job queued has run, then applies them all.
    void Finish();
    // Waits, until bound at most, for a job's outcome to apply, or for no job to be queued or
    // under way; applies nothing. False when the bound came first.
    bool WaitForOutcome(std::chrono::steady_clock::time_point bound);
    // Jobs queued, under way, or done and not applied yet.
    size_t Outstanding() const;
    // What a job found of the owner's file before its transaction: once not Same, it stays so.
    FileFate Fate() const;
    // Why the last job was given no database because the file could not be opened (the cause in
    // the operator's words); empty once it opened, and when the file is no longer the owner's
    // (Fate says so).
    std::string WhyNotOpen() const;

private:
    struct Job {
        Work work;
        Apply apply;
    };
    void Run();
    // Before each job's transaction: one stat of the name (and the key of the writer's own
    // connection, which may have opened whatever had the name by then).
    bool StillTheOwnersFile(SQLiteDatabase* db);

    std::string path_;
    std::function<void()> wake_;
    std::optional<StoreFileKey> opened_;
    std::chrono::milliseconds lockWait_;
    FileFate fate_ = FileFate::Same;
    std::string whyNotOpen_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queued_;
    std::deque<Apply> done_;
    bool working_ = false;
    bool stopping_ = false;
    // The owner's thread's own.
    bool applying_ = false;
    // Last: the thread starts once everything it reads is made.
    std::thread thread_;
};
