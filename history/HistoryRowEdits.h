#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class HistoryTableClearing;
class HistoryWriter;
class SQLiteDatabase;
struct MessageRecord;

// What changes history.db's rows other than writing new entries: the clears of a table, a
// message's delivery report and deletion, and the two sort columns. Nobody waits for these: with
// a writer each goes to it, behind what was given to it before, and a failure there is logged;
// without one it is done at once, and the answer tells whether it was.
//
// A clear with the writer goes a piece at a time, each piece a job of its own, so that what comes
// meanwhile waits for one piece at most; another process's lock leaves the rest to the owner's
// retries (ResumeClear), and a clear that fails otherwise is told as a failed save.
//
// GUI thread only; the writer's clearing is used on the writer's thread alone.
class HistoryRowEdits {
public:
    // blocked: a lock of another process stopped a clear (the owner's retries go on with it);
    // failed: a clear's rows stay, for the reason given.
    HistoryRowEdits(std::function<void()> blocked, std::function<void(const std::string&)> failed);
    ~HistoryRowEdits();
    HistoryRowEdits(const HistoryRowEdits&) = delete;
    HistoryRowEdits& operator=(const HistoryRowEdits&) = delete;

    // The writer the edits go to from now on; null when there is none (its jobs have ended).
    void UseWriter(HistoryWriter* writer);
    // What the writer's inserts tell of the rows they wrote, so that no clear asked for before
    // reaches them (null without a writer).
    const std::shared_ptr<HistoryTableClearing>& WriterClearing() const { return clearing_; }

    // Deletes the table's rows that match the condition (SQL text, every row when empty). False
    // when the rows were to go at once and stay.
    bool Clear(SQLiteDatabase* db, const std::string& table, const std::string& condition);
    // A clear asked for has not ended yet.
    bool Clearing() const { return pending_; }
    // The retries go on with a clear that a lock stopped.
    void ResumeClear();
    // The exit: the rest of a clear goes in one statement per table.
    void Hurry();

    // A written message's delivery report, and the deletion of its row; false without the file.
    bool UpdateStatus(SQLiteDatabase* db, const MessageRecord& record);
    bool DeleteMessage(SQLiteDatabase* db, uint64_t row);
    // The sort columns at once; false when the old ones stay.
    static bool SaveSortColumns(SQLiteDatabase* db, int calls, int messages);
    // The sort columns by the writer, else at once; true once queued or written.
    bool WriteSortColumns(SQLiteDatabase& db, int calls, int messages);

private:
    using Write = std::function<void(SQLiteDatabase&)>;
    // One statement that no caller waits for: by the writer when there is one (true once it is
    // queued; a failure there is logged with what), else at once (false when it failed).
    bool WriteNowOrLater(SQLiteDatabase& db, const Write& write, const char* what);
    // One piece of the clears with the writer; with a table, a clear of it joins them first.
    void QueueClearPiece(const std::string& table, const std::string& condition);

    std::function<void()> blocked_;
    std::function<void(const std::string&)> failed_;
    HistoryWriter* writer_ = nullptr;
    std::shared_ptr<HistoryTableClearing> clearing_;
    bool pending_ = false;
    int piecesOut_ = 0;
};
