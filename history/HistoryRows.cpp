/*
 * Reads the calls and messages tables of history.db into records, and writes records back as rows.
 * Reading goes through ReadRows, which looks up column positions by name at the first row and
 * reuses one entry for as long as rows are not kept. Writing goes through InsertRows, driven by a
 * RowKind with four parts: the insert, a binder that fills parameters from the second on, and a
 * query with its binder that finds a row already holding the same arrival. The first parameter is
 * the id, bound NULL so that SQLite picks it. The repeat check runs inside the same transaction,
 * before each insert. InsertCopies maps the entry pointers that InsertRows reports back to places
 * in the vector of copies the writer was handed.
 */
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

std::string Table(int index) {
    return GetTableName(index);
}

const char* Column(int keyIndex) {
    return GetKeyName(keyIndex);
}

// The position of a column a file of an older version may lack; -1 when it does.
int OptionalColumn(const SQLiteStatement& query, int keyIndex) {
    try {
        return query.ColumnIndex(Column(keyIndex));
    } catch (const SQLiteException&) {
        return -1;
    }
}

// The positions of the history columns in a "SELECT *" over their table.
struct CallColumns {
    // Every column but callGuid is required: a missing one throws out of this constructor, which
    // ReadRows catches per row, leaving that row's record cleared.
    explicit CallColumns(const SQLiteStatement& query)
        : callee(query.ColumnIndex(Column(kKeyCallee))),
          caller(query.ColumnIndex(Column(kKeyCaller))),
          startTime(query.ColumnIndex(Column(kKeyStartTime))),
          callType(query.ColumnIndex(Column(kKeyCallType))),
          duration(query.ColumnIndex(Column(kKeyDuration))),
          direction(query.ColumnIndex(Column(kKeyDirection))),
          dialledNumber(query.ColumnIndex(Column(kKeyDialedNumber))),
          callGuid(OptionalColumn(query, kKeyCallGuid)) {}
    int callee, caller, startTime, callType, duration, direction, dialledNumber, callGuid;
};

struct MessageColumns {
    // As CallColumns, for the messages table; only exchangeId may be missing.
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
          errCode(query.ColumnIndex(Column(kKeyErrCode))),
          exchangeId(OptionalColumn(query, kKeyMsgExchangeId)) {}
    int sender, recipient, time, body, type, subtype, direction, status, dialledNumber, errCode,
        exchangeId;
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
            // A moved-out unique_ptr is null, so a fresh entry is made only after a kept row; an
            // unkept row's entry is reset to a default record and reused for the next.
            if (entry) {
                entry->record = decltype(entry->record)();
            } else {
                entry = std::make_unique<Entry>();
            }
            try {
                // Built inside the per-row try: if a required column is missing, this row's record
                // is cleared, columns stays empty, and the lookup is tried again at the next row.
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
        // A lock empties the caller's whole vector, including anything it held before the call, so
        // the retry starts from nothing; any other failure falls through to true with the rows
        // read so far.
        if (IsLockFailure(failure)) {
            read.clear();
            return false;
        }
    }
    return true;
}

// The columns an insert fills, and how one record fills them (the id is SQLite's to give).
constexpr const char* kCallInsert =
    " (id, caller, callee, duration, calltype, starttime, direction, dialed_number, call_guid) "
    "VALUES (@id, @caller, @callee, @duration, @calltype, @starttime, @direction, "
    "@dialed_number, @call_guid);";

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
// What recognises an arrival again is NULL where there is none, so that the index on it holds
// arrivals only.
struct KeyOrNull {
    const std::string* text = nullptr;
    uint64_t number = 0;
};
void BindValue(SQLiteStatement& insert, int position, const KeyOrNull& value) {
    // Which form is meant comes from text: non-null means a text key (an empty one gives NULL),
    // null means the number (0 gives NULL).
    if (value.text != nullptr && !value.text->empty()) {
        insert.BindString(position, *value.text);
    } else if (value.text == nullptr && value.number != 0) {
        insert.BindInt64(position, static_cast<int64_t>(value.number));
    } else {
        insert.BindNull(position);
    }
}
template <class... Values>
void BindInOrder(SQLiteStatement& insert, const Values&... values) {
    // Position 1 is @id, which InsertRows binds to NULL before each row; the values must follow
    // the column order of kCallInsert or kMessageInsert after id.
    int position = 2;
    (BindValue(insert, position++, values), ...);
}
template <class... Values>
void BindFromFirst(SQLiteStatement& query, const Values&... values) {
    // The held queries use plain ? parameters, numbered from 1 in the order they appear in the SQL
    // text.
    int position = 1;
    (BindValue(query, position++, values), ...);
}

void BindCallRow(SQLiteStatement& insert, const CallHistoryRecord& record) {
    // Same order as kCallInsert after id: caller, callee, duration, calltype, starttime,
    // direction, dialed_number, call_guid.
    BindInOrder(insert, record.caller.storedText, record.callee.storedText, record.duration,
                record.callType, record.startTime, record.direction, record.dialledNumber,
                KeyOrNull{&record.callGuid});
}

// A call record the exchange sends again is the same call only with the same GUID and the same
// parties, start, duration and type: a number the exchange used before for another call (its
// count started again) never costs that call.
std::string CallHeldQuery() {
    return "SELECT 1 FROM " + Table(kTableCalls) + " WHERE " + Column(kKeyCallGuid) + " = ? AND " +
           Column(kKeyCaller) + " = ? AND " + Column(kKeyCallee) + " = ? AND " +
           Column(kKeyStartTime) + " = ? AND " + Column(kKeyDuration) + " = ? AND " +
           Column(kKeyCallType) + " = ? LIMIT 1;";
}
bool BindCallHeld(SQLiteStatement& query, const CallHistoryRecord& record) {
    // Without a GUID there is nothing to match on, so the call is inserted without a lookup.
    if (record.callGuid.empty()) {
        return false;
    }
    // Bound in the order of CallHeldQuery's placeholders: GUID, caller, callee, start, duration,
    // type.
    BindFromFirst(query, record.callGuid, record.caller.storedText, record.callee.storedText,
                  record.startTime, record.duration, record.callType);
    return true;
}

constexpr const char* kMessageInsert =
    " (id, msg_sender, msg_recipient, msg_body, msg_type, msg_subtype, msg_time, msg_status, "
    "direction, err_code, dialed_number, msg_exchange_id) VALUES (@id, @msg_sender, "
    "@msg_recipient, @msg_body, @msg_type, @msg_subtype, @msg_time, @msg_status, @direction, "
    "@err_code, @dialed_number, @msg_exchange_id);";

void BindMessageRow(SQLiteStatement& insert, const MessageRecord& record) {
    // exchangeId goes in as a number (text pointer null), so 0 stores NULL and keeps the row out
    // of the partial index AddArrivalKeys makes.
    BindInOrder(insert, record.sender.storedText, record.recipient.storedText, record.body,
                record.type, record.subtype, record.time, record.deliveryStatus, record.direction,
                record.errorCode, record.dialledNumber, KeyOrNull{nullptr, record.exchangeId});
}

// An arriving message is the one stored before only with the same number and the same sender
// and text: the exchange numbers its messages afresh on another link or after its own restart.
std::string MessageHeldQuery() {
    return "SELECT 1 FROM " + Table(kTableMessages) + " WHERE " + Column(kKeyMsgExchangeId) +
           " = ? AND " + Column(kKeyDirection) + " = 0 AND " + Column(kKeyMsgSender) + " = ? AND " +
           Column(kKeyMsgBody) + " = ? AND " + Column(kKeyMsgType) + " = ? AND " +
           Column(kKeyMsgSubtype) + " = ? LIMIT 1;";
}
bool BindMessageHeld(SQLiteStatement& query, const MessageRecord& record) {
    // Only arrivals (direction 0) with a nonzero exchange number are looked up, matching the
    // query's fixed direction = 0; the operator's own messages are always inserted.
    if (record.exchangeId == 0 || record.direction != 0) {
        return false;
    }
    BindFromFirst(query, static_cast<int64_t>(record.exchangeId), record.sender.storedText,
                  record.body, record.type, record.subtype);
    return true;
}

// How one kind of row is written: the insert, how a record fills it, and how the row that holds
// the same arrival is looked for (false from bindHeld: the record is none the exchange sends).
template <class Record>
struct RowKind {
    std::string table;
    // Appended to "INSERT INTO " and the table name, so the text starts with a blank.
    const char* insertSql;
    void (*bind)(SQLiteStatement&, const Record&);
    std::string heldSql;
    bool (*bindHeld)(SQLiteStatement&, const Record&);
};

RowKind<CallHistoryRecord> CallRows() {
    return {Table(kTableCalls), kCallInsert, BindCallRow, CallHeldQuery(), BindCallHeld};
}

RowKind<MessageRecord> MessageRows() {
    return {Table(kTableMessages), kMessageInsert, BindMessageRow, MessageHeldQuery(),
            BindMessageHeld};
}

// Whether the table holds a row of the record's arrival already (read inside the transaction
// that writes, so a repeat within one burst is found too).
template <class Record>
bool HeldAlready(SQLiteStatement& held, const RowKind<Record>& kind, const Record& record) {
    // A record the kind cannot match is never a repeat, and the statement is neither bound nor
    // stepped.
    if (!kind.bindHeld(held, record)) {
        return false;
    }
    const bool found = held.FetchRow();
    // Reset lets the one prepared statement be bound again for the next record of the loop.
    held.Reset();
    return found;
}

template <class Entry>
bool InsertRows(SQLiteDatabase& db, const RowKind<decltype(Entry::record)>& kind,
                const std::vector<Entry*>& rows, bool rewrite,
                std::vector<std::pair<Entry*, uint64_t>>& written, std::vector<Entry*>& repeated,
                std::string& failure) {
    const std::string& table = kind.table;
    // With nothing to insert and no rewrite, no transaction is opened and all outputs stay as they
    // were.
    if (rows.empty() && !rewrite) {
        return true;
    }
    try {
        SQLiteTransaction transaction(db);
        if (rewrite) {
            // Emptying and refilling share one transaction and one commit.
            SQLiteStatement(db).SqlStatement("DELETE FROM " + table + ";");
        }
        SQLiteStatement insert(db);
        insert.Sql("INSERT INTO " + table + kind.insertSql);
        // A rewrite writes what the lists hold, each entry once: nothing there is a repeat.
        SQLiteStatement held(db);
        // In a rewrite held stays unprepared; HeldAlready is never reached then, because the
        // condition below tests rewrite first.
        if (!rewrite) {
            held.Sql(kind.heldSql);
        }
        // Repeats are held apart and reach the caller only after the commit, so a save that fails
        // reports none.
        std::vector<Entry*> repeats;
        for (Entry* entry : rows) {
            try {
                if (!rewrite && HeldAlready(held, kind, entry->record)) {
                    repeats.push_back(entry);
                    continue;
                }
                // Binding NULL to @id makes SQLite choose the id, which LastInsertRowId then reads
                // for this row alone.
                insert.BindNull(1);
                kind.bind(insert, entry->record);
                insert.Execute();
                insert.Reset();
                written.emplace_back(entry, static_cast<uint64_t>(db.LastInsertRowId()));
            } catch (const SQLiteException& rowFailure) {
                // A failed row is skipped and the rest go on, but a rewrite must be whole, and
                // once SQLite has ended the transaction itself there is nothing to commit into;
                // both cases end the save.
                if (rewrite || !db.InTransaction()) {
                    throw;
                }
                // Only the last failing row's reason is kept; that row is absent from written, so
                // its entry waits for the next save.
                failure = rowFailure.Description();
            }
        }
        insert.FreeQuery();
        held.FreeQuery();
        transaction.Commit();
        repeated.insert(repeated.end(), repeats.begin(), repeats.end());
    } catch (const SQLiteException& saveFailure) {
        // Ids from a transaction that was not committed name no rows, so written is emptied.
        written.clear();
        failure = saveFailure.Description();
        return false;
    }
    return true;
}

template <class Entry>
bool InsertCopies(SQLiteDatabase* db, const RowKind<decltype(Entry::record)>& kind,
                  std::vector<Entry>& copies, std::vector<std::pair<size_t, uint64_t>>& writtenAt,
                  std::vector<size_t>& repeatedAt, std::string& failure) {
    if (db == nullptr) {
        // A writer job with no open file fails with NoFileFailure's text and leaves both outputs
        // empty.
        failure = NoFileFailure();
        return false;
    }
    std::vector<Entry*> rows;
    rows.reserve(copies.size());
    // The pointers stay valid because copies is not resized while InsertRows runs.
    for (Entry& copy : copies) {
        rows.push_back(&copy);
    }
    std::vector<std::pair<Entry*, uint64_t>> written;
    std::vector<Entry*> repeated;
    const bool committed = InsertRows(*db, kind, rows, false, written, repeated, failure);
    for (const auto& [copy, rowId] : written) {
        // The place is the pointer's distance from the start: with three copies where the second
        // became row 57, writtenAt gets (1, 57).
        writtenAt.emplace_back(static_cast<size_t>(copy - copies.data()), rowId);
    }
    for (const Entry* copy : repeated) {
        repeatedAt.push_back(static_cast<size_t>(copy - copies.data()));
    }
    return committed;
}

}  // namespace

std::string NoFileFailure() {
    return strings::Load(StringId::kNoFile);
}

bool IsLockFailure(const SQLiteException& failure) {
    // Extended result codes keep the primary code in the low byte, so SQLITE_BUSY_SNAPSHOT, 517 =
    // 5 + 2 × 256, still counts as busy.
    const int primary = failure.Code() & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string FixBodyTabs(std::string body) {
    // A body without tabs is returned as it came, without building a copy.
    if (body.find('\t') == std::string::npos) {
        return body;
    }
    std::string fixed;
    fixed.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
        // Only a tab followed by CR LF stays; one at the very end, or before a lone LF, is
        // replaced, so a, tab, b, tab, CR, LF becomes a, four blanks, b, tab, CR, LF.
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
        // The id is taken from the first column of SELECT *, not looked up by name.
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
        // A file made without the GUID column leaves callGuid as the reset record has it.
        if (columns.callGuid >= 0) {
            record.callGuid = query.GetColumnString(columns.callGuid);
        }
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
        // Tabs are fixed in the record as the body is read; the stored row keeps them.
        record.body = FixBodyTabs(query.GetColumnString(columns.body));
        record.type = query.GetColumnString(columns.type);
        record.subtype = query.GetColumnString(columns.subtype);
        record.direction = query.GetColumnInt(columns.direction);
        record.deliveryStatus = query.GetColumnInt(columns.status);
        record.dialledNumber = query.GetColumnString(columns.dialledNumber);
        // An error code is read only for a status of 0; any other status gives 0 whatever the
        // column holds.
        record.errorCode = record.deliveryStatus == 0 ? query.GetColumnInt(columns.errCode) : 0;
        if (columns.exchangeId >= 0) {
            record.exchangeId = static_cast<uint64_t>(query.GetColumnInt64(columns.exchangeId));
        }
    };
    // Messages are not filtered in SQL; keep alone decides which are listed.
    return ReadRows<MessageColumns>(db,
                                    "SELECT * FROM " + Table(kTableMessages) +
                                        " ORDER BY id DESC LIMIT " + std::to_string(limit) + ";",
                                    fill, keep, read);
}

bool InsertCalls(SQLiteDatabase& db, const std::vector<CallHistoryEntry*>& rows, bool rewrite,
                 std::vector<std::pair<CallHistoryEntry*, uint64_t>>& written,
                 std::vector<CallHistoryEntry*>& repeated, std::string& failure) {
    // Each call builds the RowKind anew, held query text included.
    return InsertRows(db, CallRows(), rows, rewrite, written, repeated, failure);
}

bool InsertMessages(SQLiteDatabase& db, const std::vector<MessageHistoryEntry*>& rows, bool rewrite,
                    std::vector<std::pair<MessageHistoryEntry*, uint64_t>>& written,
                    std::vector<MessageHistoryEntry*>& repeated, std::string& failure) {
    return InsertRows(db, MessageRows(), rows, rewrite, written, repeated, failure);
}

bool InsertCallCopies(SQLiteDatabase* db, std::vector<CallHistoryEntry>& copies,
                      std::vector<std::pair<size_t, uint64_t>>& writtenAt,
                      std::vector<size_t>& repeatedAt, std::string& failure) {
    return InsertCopies(db, CallRows(), copies, writtenAt, repeatedAt, failure);
}

bool InsertMessageCopies(SQLiteDatabase* db, std::vector<MessageHistoryEntry>& copies,
                         std::vector<std::pair<size_t, uint64_t>>& writtenAt,
                         std::vector<size_t>& repeatedAt, std::string& failure) {
    return InsertCopies(db, MessageRows(), copies, writtenAt, repeatedAt, failure);
}

void AddArrivalKeys(SQLiteDatabase& db) {
    struct Key {
        int table;
        int column;
        const char* type;
    };
    const Key keys[] = {{kTableCalls, kKeyCallGuid, "TEXT"},
                        {kTableMessages, kKeyMsgExchangeId, "INTEGER"}};
    std::vector<std::string> missing;
    for (const Key& key : keys) {
        const std::string table = Table(key.table);
        const std::string column = Column(key.column);
        bool hasColumn = false;
        SQLiteStatement columns(db);
        columns.Sql("PRAGMA table_info(" + table + ");");
        while (columns.FetchRow()) {
            // Every row of table_info is walked, comparing its name field with the wanted column.
            hasColumn = hasColumn || columns.GetColumnString("name") == column;
        }
        if (!hasColumn) {
            // Queued before its index, so within the transaction the column exists when the index
            // on it is made.
            missing.push_back("ALTER TABLE " + table + " ADD COLUMN " + column + " " + key.type +
                              ";");
        }
        // Only the rows that carry one are indexed: the older rows and the operator's own
        // messages cost the index nothing.
        const std::string index = table + "_" + column;
        SQLiteStatement indexes(db);
        // The index is found by its name alone; an index on the same column under another name
        // does not count.
        indexes.Sql("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?;");
        indexes.BindString(1, index);
        if (!indexes.FetchRow()) {
            missing.push_back("CREATE INDEX IF NOT EXISTS " + index + " ON " + table + "(" +
                              column + ") WHERE " + column + " IS NOT NULL;");
        }
    }
    if (missing.empty()) {
        return;
    }
    // All that is missing goes in one transaction; a throw from any statement skips the Commit.
    SQLiteTransaction transaction(db);
    for (const std::string& sql : missing) {
        SQLiteStatement(db).SqlStatement(sql);
    }
    transaction.Commit();
}

uint64_t LargestRowId(SQLiteDatabase* db, int tableIndex) {
    // No file gives 0, the same answer as an empty table.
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
