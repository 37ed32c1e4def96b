#include "history/HistoryRowEdits.h"

#include <sqlite3.h>

#include <algorithm>

#include "history/HistoryRows.h"
#include "history/HistoryTableClearing.h"
#include "history/HistoryWriter.h"
#include "history/MessageRecord.h"
#include "store/KeyValue.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"
#include "store/StoreNames.h"
#include "store/WriteLog.h"

namespace {

// What one piece of a clear did on the writer's thread.
struct ClearPiece {
    HistoryTableClearing::Outcome outcome = HistoryTableClearing::Outcome::kBlocked;
    std::string failure;
    // The writer had no file to give it.
    bool noFile = false;
};

// What one delivery report or deletion did on the writer's thread.
enum class EditOutcome { Done, Blocked, Failed, NoFile };
struct EditDone {
    EditOutcome outcome = EditOutcome::Done;
    std::string failure;
};

// The condition, but for the rows the jobs wrote.
std::string KeepingRows(
    const std::string& condition,
    const std::vector<std::shared_ptr<const HistoryRowEdits::WrittenRows>>& kept) {
    std::string ids;
    for (const auto& rows : kept) {
        for (const auto& row : *rows) {
            ids += (ids.empty() ? "" : ",") + std::to_string(row.second);
        }
    }
    if (ids.empty()) {
        return condition;
    }
    const std::string notKept = "id NOT IN (" + ids + ")";
    return condition.empty() ? notKept : "(" + condition + ") AND " + notKept;
}

}  // namespace

HistoryRowEdits::HistoryRowEdits(std::function<void()> blocked,
                                 std::function<void(const std::string&)> failed,
                                 std::function<std::string()> whyNoFile)
    : blocked_(std::move(blocked)), failed_(std::move(failed)), whyNoFile_(std::move(whyNoFile)) {}

HistoryRowEdits::~HistoryRowEdits() = default;

void HistoryRowEdits::UseWriter(HistoryWriter* writer) {
    writer_ = writer;
    if (writer == nullptr) {
        // The file they were for went: the new one is made from the lists, which hold them.
        waiting_.clear();
    }
    clearing_ = writer != nullptr ? std::make_shared<HistoryTableClearing>() : nullptr;
}

void HistoryRowEdits::Hurry() {
    if (clearing_) {
        clearing_->Hurry();
    }
}

bool HistoryRowEdits::Clear(SQLiteDatabase* db, const std::string& table,
                            const std::string& condition,
                            std::vector<std::shared_ptr<const WrittenRows>> kept) {
    if (writer_ != nullptr) {
        // After the rows queued before it, a piece at a time on the writer's thread, each piece a
        // job of its own: what comes meanwhile waits for one piece at most.
        pending_ = true;
        QueueClearPiece(table, condition, std::move(kept));
        return true;
    }
    if (db == nullptr) {
        return false;
    }
    // Without the writer nothing else waits for it: the whole clear at once.
    HistoryTableClearing clearing;
    clearing.Add(table, condition);
    const bool cleared = clearing.Finish(*db) && clearing.TakeFailure().empty();
    if (!cleared) {
        WriteLog("[HISTORY] Table %s not cleared\n", table.c_str());
    }
    return cleared;
}

void HistoryRowEdits::Resume() {
    if (writer_ == nullptr) {
        return;
    }
    if (pending_ && piecesOut_ == 0) {
        QueueClearPiece(std::string(), std::string());
    }
    std::deque<Edit> waiting;
    waiting.swap(waiting_);
    for (Edit& edit : waiting) {
        QueueEdit(std::move(edit));
    }
}

void HistoryRowEdits::QueueClearPiece(const std::string& table, const std::string& condition,
                                      std::vector<std::shared_ptr<const WrittenRows>> kept) {
    ++piecesOut_;
    auto piece = std::make_shared<ClearPiece>();
    writer_->Queue(
        [piece, clearing = clearing_, table, condition,
         kept = std::move(kept)](SQLiteDatabase* db) {
            if (!table.empty()) {
                // The jobs ahead of this piece have run: the rows they wrote are known now.
                clearing->Add(table, KeepingRows(condition, kept));
            }
            if (db != nullptr) {
                piece->outcome = clearing->Step(*db);
                piece->failure = clearing->TakeFailure();
            } else {
                // Nothing of this clear is done by a later piece either: it ends here, told.
                clearing->GiveUp();
                piece->noFile = true;
                piece->outcome = HistoryTableClearing::Outcome::kDone;
            }
        },
        [this, piece] {
            --piecesOut_;
            if (piece->noFile) {
                piece->failure = whyNoFile_();
            }
            if (!piece->failure.empty() && failed_) {
                // The rows of that clear stay: the operator hears it, as of a save that failed.
                failed_(piece->failure);
            }
            if (piecesOut_ > 0) {
                // A piece queued later goes on from where this one ended.
                return;
            }
            switch (piece->outcome) {
                case HistoryTableClearing::Outcome::kMore:
                    // Behind whatever was queued while this piece ran.
                    QueueClearPiece(std::string(), std::string());
                    break;
                case HistoryTableClearing::Outcome::kBlocked:
                    // Another process holds the file: the retries go on with it.
                    blocked_();
                    break;
                case HistoryTableClearing::Outcome::kDone:
                    pending_ = false;
                    break;
            }
        });
}

bool HistoryRowEdits::UpdateStatus(SQLiteDatabase* db, const MessageRecord& record) {
    if (db == nullptr) {
        return false;
    }
    const std::string sql = std::string("UPDATE ") + GetTableName(kTableMessages) +
                            " SET msg_status=@msg_status, err_code=@err_code WHERE id=@id";
    auto update = [sql, status = record.deliveryStatus, code = record.errorCode,
                   id = static_cast<int64_t>(record.id)](SQLiteDatabase& on) {
        SQLiteStatement statement(on);
        statement.Sql(sql);
        statement.BindInt(1, status);
        statement.BindInt(2, code);
        statement.BindInt64(3, id);
        statement.ExecuteAndFree();
    };
    return WriteNowOrLater(*db, update, "the delivery status of a message");
}

bool HistoryRowEdits::DeleteMessage(SQLiteDatabase* db, uint64_t row) {
    if (db == nullptr) {
        return false;
    }
    const std::string sql =
        std::string("DELETE FROM ") + GetTableName(kTableMessages) + " WHERE id=@id;";
    return WriteNowOrLater(
        *db,
        [sql, id = static_cast<int64_t>(row)](SQLiteDatabase& on) {
            SQLiteStatement erase(on);
            erase.Sql(sql);
            erase.BindInt64(1, id);
            erase.ExecuteAndFree();
        },
        "a deleted message");
}

bool HistoryRowEdits::WriteSetting(SQLiteDatabase* db, const std::string& key,
                                   const std::string& value) {
    if (db == nullptr) {
        return false;
    }
    const std::string table = GetTableName(kTableHistoryCfg);
    return WriteNowOrLater(
        *db,
        [table, key, value](SQLiteDatabase& on) {
            SQLiteStatement statement(on);
            if (value.empty()) {
                statement.Sql("DELETE FROM " + table + " WHERE key=@key;");
                statement.BindString(1, key);
            } else {
                statement.Sql("INSERT OR REPLACE INTO " + table +
                              " (key, value) VALUES (@key, @v);");
                statement.BindString(1, key);
                statement.BindString(2, value);
            }
            statement.ExecuteAndFree();
        },
        "a setting of the history");
}

namespace {

// What writes the two sort columns, in one transaction; throws on failure. The table's other
// keys stay.
void WriteSortColumnsTo(SQLiteDatabase& db, int calls, int messages) {
    const KeyValueRows rows = {{GetKeyName(kKeyCallSortOrder), std::to_string(calls)},
                               {GetKeyName(kKeyMsgSortOrder), std::to_string(messages)}};
    const std::string table = GetTableName(kTableHistoryCfg);
    // Columns as they were stored: the exit does not wait for the disk to take them again.
    {
        SQLiteStatement query(db);
        query.Sql("SELECT key, value FROM " + table + " WHERE key IN (@calls, @messages);");
        query.BindString(1, rows[0].first);
        query.BindString(2, rows[1].first);
        KeyValueRows held;
        while (query.FetchRow()) {
            held.emplace_back(query.GetColumnString(0), query.GetColumnString(1));
        }
        std::sort(held.begin(), held.end());
        KeyValueRows wanted = rows;
        std::sort(wanted.begin(), wanted.end());
        if (held == wanted) {
            return;
        }
    }
    SQLiteTransaction transaction(db);
    SQLiteStatement erase(db);
    erase.Sql("DELETE FROM " + table + " WHERE key IN (@calls, @messages);");
    erase.BindString(1, rows[0].first);
    erase.BindString(2, rows[1].first);
    erase.ExecuteAndFree();
    SQLiteStatement insert(db);
    insert.Sql("INSERT INTO " + table + " (key, value) VALUES (@key, @value);");
    for (const auto& [key, value] : rows) {
        WriteKeyValue(insert, key, value);
    }
    insert.FreeQuery();
    transaction.Commit();
}

}  // namespace

bool HistoryRowEdits::SaveSortColumns(SQLiteDatabase* db, int calls, int messages) {
    if (db == nullptr) {
        return false;
    }
    try {
        WriteSortColumnsTo(*db, calls, messages);
        return true;
    } catch (const SQLiteException&) {
        // The old rows stay.
        return false;
    }
}

bool HistoryRowEdits::WriteSortColumns(SQLiteDatabase& db, int calls, int messages) {
    return WriteNowOrLater(
        db, [calls, messages](SQLiteDatabase& on) { WriteSortColumnsTo(on, calls, messages); },
        "the sort columns");
}

bool HistoryRowEdits::WriteNowOrLater(SQLiteDatabase& db, const Write& write, const char* what) {
    if (writer_ != nullptr) {
        // Nobody waits for it: it goes to the writer, behind what was given to it before.
        QueueEdit(Edit{write, what});
        return true;
    }
    try {
        write(db);
        return true;
    } catch (const SQLiteException&) {
        // The row stays as it was.
        return false;
    }
}

void HistoryRowEdits::QueueEdit(Edit edit) {
    if (!waiting_.empty()) {
        // Behind the edits a lock kept back, so that they reach the rows in the order they came.
        waiting_.push_back(std::move(edit));
        return;
    }
    ++editsOut_;
    auto done = std::make_shared<EditDone>();
    auto held = std::make_shared<Edit>(std::move(edit));
    writer_->Queue(
        [held, done](SQLiteDatabase* on) {
            if (on == nullptr) {
                done->outcome = EditOutcome::NoFile;
                return;
            }
            try {
                held->write(*on);
            } catch (const SQLiteException& failure) {
                done->outcome = HistoryRows::IsLockFailure(failure) ? EditOutcome::Blocked
                                                                    : EditOutcome::Failed;
                done->failure = failure.Description();
            }
        },
        [this, held, done] {
            --editsOut_;
            switch (done->outcome) {
                case EditOutcome::Done:
                    return;
                case EditOutcome::Blocked:
                    // Another process holds the file: the retries hand it to the writer again.
                    WriteLog("[HISTORY] Not written yet (%s): %s\n", held->what.c_str(),
                             done->failure.c_str());
                    waiting_.push_back(std::move(*held));
                    blocked_();
                    return;
                case EditOutcome::NoFile:
                    done->failure = whyNoFile_();
                    if (done->failure.empty()) {
                        // The file went: the new one is made from the lists, which hold the edit.
                        return;
                    }
                    break;
                case EditOutcome::Failed:
                    break;
            }
            WriteLog("[HISTORY] Not written (%s): %s\n", held->what.c_str(), done->failure.c_str());
            if (failed_) {
                failed_(done->failure);
            }
        });
}
