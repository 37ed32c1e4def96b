#include "history/HistoryRows.h"

#include <optional>

#include <sqlite3.h>

#include "platform/StringTable.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"
#include "store/StoreNames.h"

namespace HistoryRows {
namespace {

constexpr uint32_t kNoFileText = 4544;

std::string Table(int index) {
    return GetTableName(index);
}

const char* Column(int keyIndex) {
    return GetKeyName(keyIndex);
}

// The positions of the history columns in a "SELECT *" over their table.
struct CallColumns {
    explicit CallColumns(const SQLiteStatement& query)
        : callee(query.ColumnIndex(Column(kKeyCallee))),
          caller(query.ColumnIndex(Column(kKeyCaller))),
          startTime(query.ColumnIndex(Column(kKeyStartTime))),
          callType(query.ColumnIndex(Column(kKeyCallType))),
          duration(query.ColumnIndex(Column(kKeyDuration))),
          direction(query.ColumnIndex(Column(kKeyDirection))),
          dialledNumber(query.ColumnIndex(Column(kKeyDialedNumber))) {}
    int callee, caller, startTime, callType, duration, direction, dialledNumber;
};

struct MessageColumns {
    explicit MessageColumns(const SQLiteStatement& query)
        : sender(query.ColumnIndex(Column(kKeyMsgSender))),
          recipient(query.ColumnIndex(Column(kKeyMsgRecipient))),
          time(query.ColumnIndex(Column(kKeyMsgTime))),
          body(query.ColumnIndex(Column(kKeyMsgBody))),
          type(query.ColumnIndex(Column(kKeyMsgType))),
          subtype(query.ColumnIndex(Column(kKeyMsgSubtype))),
          direction(query.ColumnIndex(Column(kKeyDirection))),
          status(query.ColumnIndex(Column(kKeyMsgStatus))),
          dialledNumber(query.ColumnIndex(Column(kKeyDialedNumber))),
          errCode(query.ColumnIndex(Column(kKeyErrCode))) {}
    int sender, recipient, time, body, type, subtype, direction, status, dialledNumber, errCode;
};

// Reads the rows the query selects: fill reads a row's fields at the positions of its Columns,
// looked up by name once at the first row (a field that cannot be read leaves the record
// cleared); a row not kept leaves its entry for the next.
template <typename Columns, typename Entry, typename Fill, typename Keep>
bool ReadRows(SQLiteDatabase& db, const std::string& sql, Fill fill, const Keep& keep,
              std::vector<std::unique_ptr<Entry>>& read) {
    try {
        SQLiteStatement query(db);
        query.Sql(sql);
        std::optional<Columns> columns;
        std::unique_ptr<Entry> entry;
        while (query.FetchRow()) {
            if (entry) {
                entry->record = decltype(entry->record)();
            } else {
                entry = std::make_unique<Entry>();
            }
            try {
                if (!columns) {
                    columns.emplace(query);
                }
                fill(query, *columns, entry->record);
            } catch (const SQLiteException&) {
                entry->record.Clear();
            }
            if (keep(entry->record)) {
                read.push_back(std::move(entry));
            }
        }
    } catch (const SQLiteException& failure) {
        if (IsLockFailure(failure)) {
            read.clear();
            return false;
        }
    }
    return true;
}

// The columns an insert fills, and how one record fills them (the id is SQLite's to give).
constexpr const char* kCallInsert =
    " (id, caller, callee, duration, calltype, starttime, direction, dialed_number) VALUES "
    "(@id, @caller, @callee, @duration, @calltype, @starttime, @direction, @dialed_number );";

// Binds the values to the columns from the second on, in the order given.
void BindValue(SQLiteStatement& insert, int position, const std::string& value) {
    insert.BindString(position, value);
}
void BindValue(SQLiteStatement& insert, int position, int value) {
    insert.BindInt(position, value);
}
void BindValue(SQLiteStatement& insert, int position, int64_t value) {
    insert.BindInt64(position, value);
}
template <class... Values>
void BindInOrder(SQLiteStatement& insert, const Values&... values) {
    int position = 2;
    (BindValue(insert, position++, values), ...);
}

void BindCallRow(SQLiteStatement& insert, const CallHistoryRecord& record) {
    BindInOrder(insert, record.caller.storedText, record.callee.storedText, record.duration,
                record.callType, record.startTime, record.direction, record.dialledNumber);
}

constexpr const char* kMessageInsert =
    " (id, msg_sender, msg_recipient, msg_body, msg_type, msg_subtype, msg_time, msg_status, "
    "direction, err_code, dialed_number) VALUES (@id, @msg_sender, @msg_recipient, "
    "@msg_body, @msg_type, @msg_subtype, @msg_time, @msg_status, @direction, @err_code, "
    "@dialed_number);";

void BindMessageRow(SQLiteStatement& insert, const MessageRecord& record) {
    BindInOrder(insert, record.sender.storedText, record.recipient.storedText, record.body,
                record.type, record.subtype, record.time, record.deliveryStatus, record.direction,
                record.errorCode, record.dialledNumber);
}

template <class Entry, class Bind>
bool InsertRows(SQLiteDatabase& db, const std::string& table, const char* insertSql,
                const std::vector<Entry*>& rows, bool rewrite, Bind bind,
                std::vector<std::pair<Entry*, uint64_t>>& written, std::string& failure) {
    if (rows.empty() && !rewrite) {
        return true;
    }
    try {
        SQLiteTransaction transaction(db);
        if (rewrite) {
            SQLiteStatement(db).SqlStatement("DELETE FROM " + table + ";");
        }
        SQLiteStatement insert(db);
        insert.Sql("INSERT INTO " + table + insertSql);
        for (Entry* entry : rows) {
            try {
                insert.BindNull(1);
                bind(insert, entry->record);
                insert.Execute();
                insert.Reset();
                written.emplace_back(entry, static_cast<uint64_t>(db.LastInsertRowId()));
            } catch (const SQLiteException& rowFailure) {
                if (rewrite || !db.InTransaction()) {
                    throw;
                }
                failure = rowFailure.Description();
            }
        }
        insert.FreeQuery();
        transaction.Commit();
    } catch (const SQLiteException& saveFailure) {
        written.clear();
        failure = saveFailure.Description();
        return false;
    }
    return true;
}

template <class Entry, class Bind>
bool InsertCopies(SQLiteDatabase* db, const std::string& table, const char* insertSql,
                  std::vector<Entry>& copies, Bind bind,
                  std::vector<std::pair<size_t, uint64_t>>& writtenAt, std::string& failure) {
    if (db == nullptr) {
        failure = NoFileFailure();
        return false;
    }
    std::vector<Entry*> rows;
    rows.reserve(copies.size());
    for (Entry& copy : copies) {
        rows.push_back(&copy);
    }
    std::vector<std::pair<Entry*, uint64_t>> written;
    const bool committed = InsertRows(*db, table, insertSql, rows, false, bind, written, failure);
    for (const auto& [copy, rowId] : written) {
        writtenAt.emplace_back(static_cast<size_t>(copy - copies.data()), rowId);
    }
    return committed;
}

}  // namespace

std::string NoFileFailure() {
    return strings::Load(kNoFileText);
}

bool IsLockFailure(const SQLiteException& failure) {
    const int primary = failure.Code() & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string FixBodyTabs(std::string body) {
    if (body.find('\t') == std::string::npos) {
        return body;
    }
    std::string fixed;
    fixed.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\t' && body.compare(i + 1, 2, "\r\n") != 0) {
            fixed += "    ";
        } else {
            fixed += body[i];
        }
    }
    return fixed;
}

bool ReadCalls(SQLiteDatabase& db, int limit,
               const std::function<bool(const CallHistoryRecord&)>& keep,
               std::vector<std::unique_ptr<CallHistoryEntry>>& read) {
    const auto fill = [](const SQLiteStatement& query, const CallColumns& columns,
                         CallHistoryRecord& record) {
        record.id = query.GetColumnInt64(0);
        record.unsaved = 0;
        record.callee.storedText = query.GetColumnString(columns.callee);
        record.callee.Parse();
        record.caller.storedText = query.GetColumnString(columns.caller);
        record.caller.Parse();
        record.startTime = query.GetColumnInt64(columns.startTime);
        record.callType = query.GetColumnInt(columns.callType);
        record.duration = query.GetColumnInt(columns.duration);
        record.direction = query.GetColumnInt(columns.direction);
        record.dialledNumber = query.GetColumnString(columns.dialledNumber);
    };
    return ReadRows<CallColumns>(
        db,
        "SELECT * FROM " + Table(kTableCalls) +
            " WHERE calltype > 0 AND calltype < 6 ORDER BY id DESC LIMIT " + std::to_string(limit) +
            ";",
        fill, keep, read);
}

bool ReadMessages(SQLiteDatabase& db, int limit,
                  const std::function<bool(const MessageRecord&)>& keep,
                  std::vector<std::unique_ptr<MessageHistoryEntry>>& read) {
    const auto fill = [](const SQLiteStatement& query, const MessageColumns& columns,
                         MessageRecord& record) {
        record.id = static_cast<uint64_t>(query.GetColumnInt64(0));
        record.unsaved = 0;
        record.sender.storedText = query.GetColumnString(columns.sender);
        record.sender.Parse();
        record.recipient.storedText = query.GetColumnString(columns.recipient);
        record.recipient.Parse();
        record.time = query.GetColumnInt64(columns.time);
        record.body = FixBodyTabs(query.GetColumnString(columns.body));
        record.type = query.GetColumnString(columns.type);
        record.subtype = query.GetColumnString(columns.subtype);
        record.direction = query.GetColumnInt(columns.direction);
        record.deliveryStatus = query.GetColumnInt(columns.status);
        record.dialledNumber = query.GetColumnString(columns.dialledNumber);
        record.errorCode = record.deliveryStatus == 0 ? query.GetColumnInt(columns.errCode) : 0;
    };
    return ReadRows<MessageColumns>(db,
                                    "SELECT * FROM " + Table(kTableMessages) +
                                        " ORDER BY id DESC LIMIT " + std::to_string(limit) + ";",
                                    fill, keep, read);
}

bool InsertCalls(SQLiteDatabase& db, const std::vector<CallHistoryEntry*>& rows, bool rewrite,
                 std::vector<std::pair<CallHistoryEntry*, uint64_t>>& written,
                 std::string& failure) {
    return InsertRows(db, GetTableName(kTableCalls), kCallInsert, rows, rewrite, BindCallRow,
                      written, failure);
}

bool InsertMessages(SQLiteDatabase& db, const std::vector<MessageHistoryEntry*>& rows, bool rewrite,
                    std::vector<std::pair<MessageHistoryEntry*, uint64_t>>& written,
                    std::string& failure) {
    return InsertRows(db, GetTableName(kTableMessages), kMessageInsert, rows, rewrite,
                      BindMessageRow, written, failure);
}

bool InsertCallCopies(SQLiteDatabase* db, std::vector<CallHistoryEntry>& copies,
                      std::vector<std::pair<size_t, uint64_t>>& writtenAt, std::string& failure) {
    return InsertCopies(db, GetTableName(kTableCalls), kCallInsert, copies, BindCallRow, writtenAt,
                        failure);
}

bool InsertMessageCopies(SQLiteDatabase* db, std::vector<MessageHistoryEntry>& copies,
                         std::vector<std::pair<size_t, uint64_t>>& writtenAt,
                         std::string& failure) {
    return InsertCopies(db, GetTableName(kTableMessages), kMessageInsert, copies, BindMessageRow,
                        writtenAt, failure);
}

uint64_t LargestRowId(SQLiteDatabase* db, int tableIndex) {
    if (db == nullptr) {
        return 0;
    }
    try {
        SQLiteStatement query(*db);
        query.Sql("SELECT MAX(id) FROM " + Table(tableIndex) + ";");
        if (query.FetchRow()) {
            return static_cast<uint64_t>(query.GetColumnInt64(0));
        }
    } catch (const SQLiteException&) {
        // No larger id is known.
    }
    return 0;
}

}  // namespace HistoryRows
