#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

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

    // path: the database file; wake: called on the writer's thread after each job.
    HistoryWriter(std::string path, std::function<void()> wake);
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    void Queue(Work work, Apply apply);
    // Applies the outcomes of the jobs done so far, in order; how many.
    size_t ApplyDone();
    // Waits until every job queued has run, then applies them all.
    void Finish();
    // Jobs queued, under way, or done and not applied yet.
    size_t Outstanding() const;

private:
    struct Job {
        Work work;
        Apply apply;
    };
    void Run();

    std::string path_;
    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queued_;
    std::deque<Apply> done_;
    bool working_ = false;
    bool stopping_ = false;
    // Last: the thread starts once everything it reads is made.
    std::thread thread_;
};
