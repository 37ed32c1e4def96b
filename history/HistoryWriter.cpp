#include "history/HistoryWriter.h"

#include <sqlite3.h>

#include <memory>
#include <utility>

#include "store/SQLiteDatabase.h"
#include "store/StoreCompanions.h"
#include "store/WriteLog.h"

HistoryWriter::HistoryWriter(std::string path, std::function<void()> wake,
                             std::optional<StoreFileKey> opened, std::chrono::milliseconds lockWait)
    : path_(std::move(path)),
      wake_(std::move(wake)),
      opened_(opened),
      lockWait_(lockWait),
      thread_([this] { Run(); }) {}

HistoryWriter::~HistoryWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void HistoryWriter::Queue(Work work, Apply apply) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(Job{std::move(work), std::move(apply)});
    }
    changed_.notify_all();
}

size_t HistoryWriter::ApplyDone() {
    std::deque<Apply> done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done.swap(done_);
    }
    applying_ = true;
    for (Apply& apply : done) {
        if (apply) {
            apply();
        }
    }
    applying_ = false;
    return done.size();
}

void HistoryWriter::Finish() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return (queued_.empty() && !working_) || stopping_; });
    }
    ApplyDone();
}

bool HistoryWriter::WaitForOutcome(std::chrono::steady_clock::time_point bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_until(lock, bound, [this] {
        return !done_.empty() || (queued_.empty() && !working_) || stopping_;
    });
}

FileFate HistoryWriter::Fate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fate_;
}

std::string HistoryWriter::WhyNotOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return whyNotOpen_;
}

size_t HistoryWriter::Outstanding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queued_.size() + (working_ ? 1 : 0) + done_.size();
}

bool HistoryWriter::StillTheOwnersFile(SQLiteDatabase* db) {
    if (!opened_) {
        return true;
    }
    FileFate fate =
        db != nullptr && db->FileKey() != opened_ ? FileFate::Replaced : FateOf(path_, *opened_);
    if (fate == FileFate::Same && db != nullptr) {
        // A file another writer changed (a copy written over it in place keeps its name and
        // inode) is looked at by its owner before rows go in among what it holds now: its
        // header's counter tells it, read without waiting for anyone's lock.
        if (StoreChangedElsewhere(*opened_).changed) {
            fate = FileFate::ChangedElsewhere;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (fate_ == FileFate::Same && fate != FileFate::Same) {
        fate_ = fate;
        WriteLog(fate == FileFate::ChangedElsewhere
                     ? "[HISTORY] Another writer changed %s: nothing is written until the "
                       "history has looked at it\n"
                     : "[HISTORY] %s is no longer the file the history opened: nothing is "
                       "written\n",
                 path_.c_str());
    }
    return fate_ == FileFate::Same;
}

void HistoryWriter::Run() {
    // Opened on this thread, at the first job, and used by this thread alone.
    std::unique_ptr<SQLiteDatabase> db;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(queued_.front());
            queued_.pop_front();
            working_ = true;
        }
        if (!db) {
            std::string why;
            try {
                // A collision with another connection is waited out here, where nobody feels it.
                // A file that is gone is not made anew here: its owner does that, and tells it.
                db = std::make_unique<SQLiteDatabase>(path_, SQLITE_OPEN_READWRITE, nullptr,
                                                      static_cast<int>(lockWait_.count()));
            } catch (const SQLiteException& failure) {
                why = failure.Description();
                WriteLog("[HISTORY] %s cannot be opened for writing: %s\n", path_.c_str(),
                         why.c_str());
            }
            std::lock_guard<std::mutex> lock(mutex_);
            whyNotOpen_ = std::move(why);
        }
        job.work(StillTheOwnersFile(db.get()) ? db.get() : nullptr);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_.push_back(std::move(job.apply));
            working_ = false;
        }
        changed_.notify_all();
        if (wake_) {
            wake_();
        }
    }
}
