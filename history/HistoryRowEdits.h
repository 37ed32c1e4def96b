#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HistoryTableClearing;
class HistoryWriter;
class SQLiteDatabase;
struct MessageRecord;

// What changes history.db's rows other than writing new entries: the clears of a table, a
// message's delivery report and deletion, and the two sort columns. Nobody waits for these: with
// a writer each goes to it, behind what was given to it before; without one it is done at once,
// and the answer tells whether it was.
//
// A clear with the writer goes a piece at a time, each piece a job of its own, so that what comes
// meanwhile waits for one piece at most. What another process's lock kept the writer from doing
// (the rest of a clear, a delivery report, a deletion) waits for the owner's retries (Resume),
// which hand it to the writer again in the order it came; anything that fails otherwise, and a
// writer that finds no file it may write, is told as a failed save, and the rows stay as they
// are. A file that went while the console ran (deleted or replaced) is no failure here: its owner
// makes a new one from what the lists hold, where the change is made already.
//
// GUI thread only; the writer's clearing is used on the writer's thread alone.
class HistoryRowEdits {
public:
    // blocked: a lock of another process stopped an edit (the owner's retries go on with it);
    // failed: an edit's rows stay, for the reason given; whyNoFile: why the writer was given no
    // file to write, or empty when the file went and its owner follows it with a new one.
    HistoryRowEdits(std::function<void()> blocked, std::function<void(const std::string&)> failed,
                    std::function<std::string()> whyNoFile);
    ~HistoryRowEdits();
    HistoryRowEdits(const HistoryRowEdits&) = delete;
    HistoryRowEdits& operator=(const HistoryRowEdits&) = delete;

    // The writer the edits go to from now on; null when there is none (its jobs have ended).
    void UseWriter(HistoryWriter* writer);
    // What the writer's inserts tell of the rows they wrote, so that no clear asked for before
    // reaches them (null without a writer).
    const std::shared_ptr<HistoryTableClearing>& WriterClearing() const { return clearing_; }

    // The rows (by their ids) a job of the writer has written, once it has run.
    using WrittenRows = std::vector<std::pair<size_t, uint64_t>>;
    // Deletes the table's rows that match the condition (SQL text, every row when empty), but for
    // the rows the jobs kept write (jobs given to the writer before the clear whose rows the lists
    // do not show yet: they join the lists after it). False when the rows were to go at once and
    // stay.
    bool Clear(SQLiteDatabase* db, const std::string& table, const std::string& condition,
               std::vector<std::shared_ptr<const WrittenRows>> kept = {});
    // A clear asked for has not ended yet.
    bool Clearing() const { return pending_; }
    // Delivery reports and deletions with the writer, or kept back by a lock for the retries.
    bool Waiting() const { return !waiting_.empty() || editsOut_ > 0; }
    // The retries go on with a clear, and hand on the edits, that a lock stopped.
    void Resume();
    // The exit: the rest of a clear goes in one statement per table.
    void Hurry();

    // A written message's delivery report, and the deletion of its row; false without the file.
    bool UpdateStatus(SQLiteDatabase* db, const MessageRecord& record);
    bool DeleteMessage(SQLiteDatabase* db, uint64_t row);
    // One key of historycfg written (or, with an empty value, deleted), as a deletion is.
    bool WriteSetting(SQLiteDatabase* db, const std::string& key, const std::string& value);
    // The sort columns at once; false when the old ones stay.
    static bool SaveSortColumns(SQLiteDatabase* db, int calls, int messages);
    // The sort columns by the writer, else at once; true once queued or written.
    bool WriteSortColumns(SQLiteDatabase& db, int calls, int messages);

private:
    using Write = std::function<void(SQLiteDatabase&)>;
    struct Edit {
        Write write;
        std::string what;
    };
    // One statement that no caller waits for: by the writer when there is one (true once it is
    // queued), else at once (false when it failed).
    bool WriteNowOrLater(SQLiteDatabase& db, const Write& write, const char* what);
    // The edit goes to the writer; a lock that outlasts the writer's wait leaves it waiting.
    void QueueEdit(Edit edit);
    // One piece of the clears with the writer; with a table, a clear of it joins them first.
    void QueueClearPiece(const std::string& table, const std::string& condition,
                         std::vector<std::shared_ptr<const WrittenRows>> kept = {});

    std::function<void()> blocked_;
    std::function<void(const std::string&)> failed_;
    std::function<std::string()> whyNoFile_;
    std::deque<Edit> waiting_;
    int editsOut_ = 0;
    HistoryWriter* writer_ = nullptr;
    std::shared_ptr<HistoryTableClearing> clearing_;
    bool pending_ = false;
    int piecesOut_ = 0;
};
