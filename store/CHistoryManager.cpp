#include "store/CHistoryManager.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_set>

#include <sqlite3.h>

#include "base/StringUtils.h"
#include "platform/MessageTarget.h"
#include "store/HistoryWriter.h"
#include "store/KeyValue.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/SQLiteTransaction.h"
#include "store/StoreNames.h"
#include "store/WinProfile.h"
#include "store/WriteLog.h"

namespace {

constexpr uint32_t kRetryTimerId = 1;
// Posted by the writer's thread to the retry target when a job of its is done.
constexpr MessageCode kWritesDone = WM_APP + 0x3F1;

// What one job of the writer did with the calls it was given: each written copy's index with
// its row's id, and why the rest were not.
struct CallWrite {
    std::vector<CallHistoryEntry> copies;
    std::vector<uint64_t> keys;
    std::vector<std::pair<size_t, uint64_t>> written;
    std::string failure;
    bool committed = false;
};

// Another process holds the file: worth trying again in a while, unlike a damaged table.
bool IsLockFailure(const SQLiteException& failure) {
    const int primary = failure.Code() & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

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

// The ids of the entries whose rows are in the file already (an unsaved entry has none yet).
template <typename Entry>
auto ListedIds(const std::vector<std::unique_ptr<Entry>>& entries) {
    std::unordered_set<decltype(Entry::record.id)> ids;
    for (const auto& held : entries) {
        if (held->record.unsaved == 0) {
            ids.insert(held->record.id);
        }
    }
    return ids;
}

// Reads the rows the query selects, each straight into the entry that keeps it: fill reads a
// row's fields at the positions of its Columns, looked up by name once at the first row (a field
// that cannot be read leaves the record cleared), and keep answers whether the row is one to list;
// a row not kept leaves its entry for the next. False when another process held the file: nothing
// read is kept, and the table is read again later, whole. Of a damaged table what was read stays.
template <typename Columns, typename Entry, typename Fill, typename Keep>
bool ReadRows(SQLiteDatabase& db, const std::string& sql, Fill fill, Keep keep,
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

bool InCallFilter(int filter, int callType) {
    switch (filter) {
        case CHistoryManager::kCallTypes4And5:
            return callType == 4 || callType == 5;
        case CHistoryManager::kCallTypes1And2:
            return callType == 1 || callType == 2;
        case CHistoryManager::kCallType3:
            return callType == 3;
        default:
            return true;
    }
}

// Sorts entries stably by a key taken once per entry, descending unless ascending is set. The
// entries before first are in that order already: the rest are sorted and merged among them, so
// that a burst placed into a long list costs the list's length, not a sort of it, and lands where
// a stable sort of the whole list would put it.
template <typename Entry, typename Key, typename KeyOf>
void SortFrom(std::vector<std::unique_ptr<Entry>>& entries, size_t first, bool ascending,
              KeyOf keyOf) {
    if (entries.size() < 2 || first >= entries.size()) {
        return;
    }
    std::vector<Key> keys;
    keys.reserve(entries.size());
    for (const auto& entry : entries) {
        keys.push_back(keyOf(*entry));
    }
    auto before = [ascending](const Key& a, const Key& b) { return ascending ? a < b : b < a; };
    // Lists read newest first, or sorted before and grown by newer entries, are mostly in order:
    // a stable sort of a list in order leaves it as it is.
    if (std::is_sorted(keys.begin(), keys.end(), before)) {
        return;
    }
    std::vector<std::pair<Key, std::unique_ptr<Entry>>> keyed;
    keyed.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        keyed.emplace_back(std::move(keys[i]), std::move(entries[i]));
    }
    auto byKey = [&before](const auto& a, const auto& b) { return before(a.first, b.first); };
    const auto middle = keyed.begin() + static_cast<std::ptrdiff_t>(first);
    std::stable_sort(middle, keyed.end(), byKey);
    // Among equal keys the entries before first stay ahead: a stable sort keeps them so.
    std::inplace_merge(keyed.begin(), middle, keyed.end(), byKey);
    for (size_t i = 0; i < keyed.size(); ++i) {
        entries[i] = std::move(keyed[i].second);
    }
}

// Inserts the rows of the entries given (every entry of the list for a rewrite, after emptying
// the table) in one transaction, in the order given. bind fills the insert for one entry; a row
// that fails waits for the next save unless the save is a rewrite (all or nothing) or SQLite has
// given up the transaction. False when nothing was committed; otherwise the entries written, in
// order. failure takes SQLite's reason for the last row or transaction that failed.
template <class Entry, class Bind>
bool InsertRows(SQLiteDatabase& db, const std::string& table, const std::string& insertSql,
                const std::vector<Entry*>& rows, int rewrite, Bind bind,
                std::vector<std::pair<Entry*, uint64_t>>& written, std::string& failure) {
    if (rows.empty() && rewrite == 0) {
        return true;
    }
    try {
        SQLiteTransaction transaction(db);
        if (rewrite != 0) {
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
                if (rewrite != 0 || !db.InTransaction()) {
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

// The writer's side of a job: the copies the owner handed over are inserted in one transaction
// (as InsertRows does), and each one written is named by its place among the copies with its
// row's id. False when nothing was committed.
template <class Entry, class Bind>
bool InsertCopies(SQLiteDatabase* db, const std::string& table, const std::string& insertSql,
                  std::vector<Entry>& copies, Bind bind,
                  std::vector<std::pair<size_t, uint64_t>>& writtenAt, std::string& failure) {
    if (db == nullptr) {
        failure = "the history file cannot be opened";
        return false;
    }
    std::vector<Entry*> rows;
    rows.reserve(copies.size());
    for (Entry& copy : copies) {
        rows.push_back(&copy);
    }
    std::vector<std::pair<Entry*, uint64_t>> written;
    const bool committed = InsertRows(*db, table, insertSql, rows, 0, bind, written, failure);
    for (const auto& [copy, rowId] : written) {
        writtenAt.emplace_back(static_cast<size_t>(copy - copies.data()), rowId);
    }
    return committed;
}

// Every entry of a list, in list order: what a rewrite writes.
template <class Entry>
std::vector<Entry*> AllEntries(const std::vector<std::unique_ptr<Entry>>& entries) {
    std::vector<Entry*> all;
    all.reserve(entries.size());
    for (const auto& entry : entries) {
        all.push_back(entry.get());
    }
    return all;
}

// After a committed save: the written entries take their rows' ids, leave the pending list, and
// an entry still waiting whose id a new row took gets one past the largest. setId moves an
// entry's id (and whatever follows it); lastId answers the largest id held or stored.
template <class Entry, class SetId, class LastId>
void TakeWrittenRows(const std::vector<std::pair<Entry*, uint64_t>>& written,
                     std::vector<Entry*>& pending, SetId setId, LastId lastId) {
    for (const auto& [entry, rowId] : written) {
        entry->record.unsaved = 0;
        setId(*entry, rowId);
    }
    std::erase_if(pending, [](const Entry* entry) { return entry->record.unsaved == 0; });
    if (pending.empty() || written.empty()) {
        return;
    }
    std::unordered_set<uint64_t> rowIds;
    rowIds.reserve(written.size());
    for (const auto& row : written) {
        rowIds.insert(row.second);
    }
    uint64_t last = lastId();
    for (Entry* entry : pending) {
        if (rowIds.contains(static_cast<uint64_t>(entry->record.id))) {
            setId(*entry, ++last);
        }
    }
}

// Gives new entries their ids as one at a time would get them: the id proposed when no row and
// no entry has it, else one past the largest held or stored. The entries given ids join the
// lists as they get them. Only an id proposed is looked up among the entries held: most new
// entries propose none, and then nothing is hashed.
template <class Entry>
class IdGiver {
public:
    using List = std::vector<std::unique_ptr<Entry>>;

    IdGiver(uint64_t largestRow, std::initializer_list<const List*> lists)
        : largestRow_(largestRow), last_(largestRow), lists_(lists) {
        for (const List* list : lists_) {
            for (const auto& entry : *list) {
                last_ = std::max(last_, static_cast<uint64_t>(entry->record.id));
            }
        }
    }
    uint64_t Give(uint64_t proposed) {
        const uint64_t id =
            proposed != 0 && proposed > largestRow_ && !Held(proposed) ? proposed : last_ + 1;
        last_ = std::max(last_, id);
        if (held_) {
            held_->insert(id);
        }
        return id;
    }

private:
    bool Held(uint64_t id) {
        if (!held_) {
            held_.emplace();
            for (const List* list : lists_) {
                for (const auto& entry : *list) {
                    held_->insert(static_cast<uint64_t>(entry->record.id));
                }
            }
        }
        return held_->contains(id);
    }

    uint64_t largestRow_;
    uint64_t last_;
    std::vector<const List*> lists_;
    std::optional<std::unordered_set<uint64_t>> held_;
};

// The largest id of the table's rows; 0 for an empty table, and also without a table or when it
// cannot be read.
uint64_t LargestRowId(SQLiteDatabase* db, const std::string& table) {
    if (db == nullptr) {
        return 0;
    }
    try {
        SQLiteStatement query(*db);
        query.Sql("SELECT MAX(id) FROM " + table + ";");
        if (query.FetchRow()) {
            return static_cast<uint64_t>(query.GetColumnInt64(0));
        }
    } catch (const SQLiteException&) {
        // No larger id is known.
    }
    return 0;
}

template <class Entry>
uint64_t LargestEntryId(const std::vector<std::unique_ptr<Entry>>& entries) {
    uint64_t largest = 0;
    for (const auto& entry : entries) {
        largest = std::max(largest, static_cast<uint64_t>(entry->record.id));
    }
    return largest;
}

// The message columns an insert fills, and how one record fills them.
constexpr const char* kMessageInsert =
    " (id, msg_sender, msg_recipient, msg_body, msg_type, msg_subtype, msg_time, msg_status, "
    "direction, err_code, dialed_number) VALUES (@id, @msg_sender, @msg_recipient, "
    "@msg_body, @msg_type, @msg_subtype, @msg_time, @msg_status, @direction, @err_code, "
    "@dialed_number);";

void BindMessageRow(SQLiteStatement& insert, const MessageRecord& record) {
    insert.BindString(2, record.sender.storedText);
    insert.BindString(3, record.recipient.storedText);
    insert.BindString(4, record.body);
    insert.BindString(5, record.type);
    insert.BindString(6, record.subtype);
    insert.BindInt64(7, record.time);
    insert.BindInt(8, record.deliveryStatus);
    insert.BindInt(9, record.direction);
    insert.BindInt(10, record.errorCode);
    insert.BindString(11, record.dialledNumber);
}

// What one job of the writer did with arriving messages: each committed copy's index with its
// row's id, and why the rest were not.
struct MessageWrite {
    std::vector<MessageHistoryEntry> copies;
    std::vector<std::pair<size_t, uint64_t>> written;
    std::string failure;
};

// Messages of the same second (a burst) keep the order they came in, as their ids give it.
using TimeAndId = std::pair<int64_t, uint64_t>;
TimeAndId MessageTimeAndId(const MessageHistoryEntry& entry) {
    return {entry.record.time, entry.record.id};
}

}  // namespace

CHistoryManager::CHistoryManager(WinProfile* profile) : profile_(profile) {}

CHistoryManager::~CHistoryManager() = default;

SQLiteDatabase* CHistoryManager::HistoryDb() const {
    return profile_ != nullptr ? profile_->GetHistoryDb() : nullptr;
}

std::string CHistoryManager::HistoryFile() const {
    const SQLiteDatabase* db = HistoryDb();
    return db != nullptr ? db->Path() : std::string();
}

std::string CHistoryManager::HistoryPlace() const {
    const std::string open = HistoryFile();
    if (!open.empty() || profile_ == nullptr) {
        return open.empty() ? std::string("history.db") : open;
    }
    return profile_->GetProfileFolder() + "/history.db";
}

std::string CHistoryManager::WhyNotOpen() const {
    if (HistoryDb() != nullptr) {
        return std::string();
    }
    // A file another process held at start-up did not fail to open: the retries open it.
    return profile_ != nullptr ? profile_->OpenFailure(HistoryPlace())
                               : std::string("no profile is open");
}

std::string CHistoryManager::WhyNotSaved() const {
    if (profile_ != nullptr && !profile_->HistoryBusy().empty()) {
        return profile_->HistoryBusy();
    }
    return "the history file is not open";
}

bool CHistoryManager::IsOwnAddress(const std::string& address) const {
    return StringUtils::EqualsIgnoringCase(address, ownPhone_) ||
           StringUtils::EqualsIgnoringCase(address, ownUser_);
}

const std::string& CHistoryManager::OtherParty(const MessageRecord& record) {
    return record.direction != 0 ? record.recipient.address : record.sender.address;
}

std::string CHistoryManager::FixBodyTabs(std::string body) {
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

int CHistoryManager::LoadCalls() {
    return LoadWith(callsLoaded_, [this] { return ReadCalls(kLoadLimit); });
}

int CHistoryManager::LoadWith(bool& loaded, const std::function<bool()>& read) {
    if (HistoryDb() == nullptr) {
        ArmRetry();
        return 0;
    }
    loaded = read();
    if (!loaded) {
        ArmRetry();
    }
    return 1;
}

bool CHistoryManager::ReadCalls(int limit, bool keepHeld) {
    SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        return false;
    }
    if (!keepHeld) {
        RemoveFilteredCalls();
    }
    ReadOwnAddresses();
    // A row whose call is listed already (written after a load that found the file locked) is
    // not listed twice.
    const auto listed = ListedIds(calls_);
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
    // Exactly one side must be the operator's own phone; anything else is not a call of this
    // console.
    const auto keep = [&](const CallHistoryRecord& record) {
        return !record.caller.address.empty() && !record.callee.address.empty() &&
               record.callType != 0 &&
               !StringUtils::EqualsIgnoringCase(record.caller.storedText,
                                                record.callee.storedText) &&
               IsOwnAddress(record.caller.address) != IsOwnAddress(record.callee.address) &&
               !listed.contains(record.id);
    };
    CallList read;
    const bool whole =
        ReadRows<CallColumns>(*db,
                              "SELECT * FROM " + Table(kTableCalls) +
                                  " WHERE calltype > 0 AND calltype < 6 ORDER BY id DESC LIMIT " +
                                  std::to_string(limit) + ";",
                              fill, keep, read);
    uint64_t largestRead = 0;
    for (auto& entry : read) {
        largestRead = std::max(largestRead, static_cast<uint64_t>(entry->record.id));
        calls_.push_back(std::move(entry));
    }
    if (keepHeld && largestRead > 0) {
        MoveUnsavedIdsAbove(largestRead);
    }
    if (!calls_.empty()) {
        SortCalls(callSortColumn_, callSortDirection_);
    }
    return whole;
}

int CHistoryManager::LoadMessages() {
    return LoadWith(messagesLoaded_, [this] { return ReadMessages(kLoadLimit); });
}

bool CHistoryManager::ReadMessages(int limit, bool keepHeld) {
    SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        return false;
    }
    if (!keepHeld) {
        ClearMessages();
    }
    const auto listed = ListedIds(messages_);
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
    const auto keep = [&listed](const MessageRecord& record) {
        return !record.recipient.address.empty() && !record.sender.address.empty() &&
               !record.body.empty() && !listed.contains(record.id);
    };
    MessageList read;
    const bool whole =
        ReadRows<MessageColumns>(*db,
                                 "SELECT * FROM " + Table(kTableMessages) +
                                     " ORDER BY id DESC LIMIT " + std::to_string(limit) + ";",
                                 fill, keep, read);
    uint64_t largestRead = 0;
    for (auto& entry : read) {
        latestMessageTime_ = std::max(latestMessageTime_, entry->record.time);
        largestRead = std::max(largestRead, entry->record.id);
        messages_.push_back(std::move(entry));
    }
    if (keepHeld && largestRead > 0) {
        MoveUnsavedIdsAbove(largestRead);
    }
    if (!messages_.empty()) {
        SortMessages(messageSortColumn_, messageSortDirection_);
    }
    if (!keepHeld) {
        idFixUp_ = messages_.empty() ? 1 : 0;
    }
    return whole;
}

void CHistoryManager::MoveUnsavedIdsAbove(uint64_t largestRow) {
    uint64_t last = std::max({largestRow, LargestEntryId(calls_), LargestEntryId(messages_),
                              LargestEntryId(partyMessages_)});
    for (CallHistoryEntry* entry : pendingCalls_) {
        if (static_cast<uint64_t>(entry->record.id) <= largestRow) {
            entry->record.id = static_cast<int64_t>(++last);
        }
    }
    for (MessageHistoryEntry* entry : pendingMessages_) {
        if (entry->record.id <= largestRow) {
            MoveMessageId(entry->record, ++last);
        }
    }
}

void CHistoryManager::StartRetries(MessageLoop& loop) {
    retryTimer_ = std::make_unique<MessageTarget>(loop, [this](Message& message) -> int64_t {
        if (message.code == WM_TIMER && message.wParam == kRetryTimerId) {
            Retry();
        } else if (message.code == kWritesDone && writer_) {
            writer_->ApplyDone();
        }
        return 0;
    });
    retryArmed_ = false;
    StartWriter();
    if (!IsLoaded() || UnsavedCount() > 0 || HistoryDb() == nullptr) {
        ArmRetry();
    }
}

void CHistoryManager::StartWriter() {
    if (writer_ || !retryTimer_ || HistoryDb() == nullptr) {
        return;
    }
    writer_ = std::make_unique<HistoryWriter>(
        HistoryFile(), [target = retryTimer_->Handle()] { target.Post(kWritesDone); });
    writerClearing_ = std::make_shared<HistoryTableClearing>();
}

void CHistoryManager::FinishWrites() {
    // An outcome applied may hand on what came meanwhile.
    while (writer_ && writer_->Outstanding() > 0) {
        writer_->Finish();
    }
}

uint64_t CHistoryManager::LargestCallRow() const {
    return std::max(LargestRowId(HistoryDb(), Table(kTableCalls)), largestWrittenCall_);
}

void CHistoryManager::WriteCallsLater(bool evenUnread) {
    // Read first: a row written before the stored ones are listed would be listed twice.
    if (!callsLoaded_ && !evenUnread) {
        ArmRetry();
        return;
    }
    // One job at a time: what comes while a commit is under way goes together in the next.
    if (callsJobOutstanding_) {
        return;
    }
    auto job = std::make_shared<CallWrite>();
    for (CallHistoryEntry* entry : pendingCalls_) {
        bool underWay = false;
        for (const auto& [key, held] : callsUnderWay_) {
            if (held == entry) {
                underWay = true;
                break;
            }
        }
        if (underWay) {
            continue;
        }
        const uint64_t key = nextWriteKey_++;
        callsUnderWay_.emplace(key, entry);
        job->copies.push_back(*entry);
        job->keys.push_back(key);
    }
    if (job->copies.empty()) {
        return;
    }
    callsJobOutstanding_ = true;
    const std::string table = Table(kTableCalls);
    writer_->Queue(
        [job, table, tally = tally_](SQLiteDatabase* db) {
            job->committed = InsertCopies(
                db, table,
                " (id, caller, callee, duration, calltype, starttime, direction, dialed_number) "
                "VALUES (@id, @caller, @callee, @duration, @calltype, @starttime, @direction, "
                "@dialed_number );",
                job->copies,
                [](SQLiteStatement& insert, const CallHistoryRecord& record) {
                    insert.BindString(2, record.caller.storedText);
                    insert.BindString(3, record.callee.storedText);
                    insert.BindInt(4, record.duration);
                    insert.BindInt(5, record.callType);
                    insert.BindInt64(6, record.startTime);
                    insert.BindInt(7, record.direction);
                    insert.BindString(8, record.dialledNumber);
                },
                job->written, job->failure);
            if (job->committed) {
                tally->Committed(job->written.size());
            }
        },
        [this, job] {
            // The calls still listed take their rows' ids; those removed meanwhile have rows the
            // table keeps (a clear queued after them removes those too).
            std::vector<std::pair<CallHistoryEntry*, uint64_t>> written;
            for (const auto& [index, rowId] : job->written) {
                largestWrittenCall_ = std::max(largestWrittenCall_, rowId);
                const auto held = callsUnderWay_.find(job->keys[index]);
                if (held != callsUnderWay_.end()) {
                    written.emplace_back(held->second, rowId);
                }
            }
            for (const uint64_t key : job->keys) {
                callsUnderWay_.erase(key);
            }
            TakeWrittenRows(
                written, pendingCalls_,
                [](CallHistoryEntry& entry, uint64_t id) {
                    entry.record.id = static_cast<int64_t>(id);
                },
                [this] { return std::max(LargestCallRow(), LargestEntryId(calls_)); });
            tally_->Publish(UnsavedCalls(), UnsavedMessages(),
                            job->committed ? job->written.size() : 0);
            callsJobOutstanding_ = false;
            // Rows that failed alone leave their reason even when the rest were committed.
            NoteSave(job->failure);
            if (job->committed && !job->failure.empty()) {
                // Some rows failed alone: they wait for the next round.
                ArmRetry();
            } else if (job->committed) {
                // What came meanwhile.
                WriteCallsLater();
            }
            // Calls written may make room for older ones to go: the views then refill.
            if (TrimCalls()) {
                TellLoadListeners();
            }
        });
}

void CHistoryManager::ArmRetry() {
    if (retryTimer_ && !retryArmed_) {
        retryArmed_ = retryTimer_->SetTimer(kRetryTimerId, kRetryInterval);
    }
}

bool CHistoryManager::Retry() {
    if (HistoryDb() == nullptr && profile_ != nullptr) {
        profile_->CreateHistoryTables(false);
    }
    if (HistoryDb() != nullptr) {
        // Read before the waiting rows are written, so none of them is read back as a row.
        const size_t callsBefore = calls_.size();
        const size_t messagesBefore = messages_.size();
        if (!callsLoaded_) {
            callsLoaded_ = ReadCalls(kLoadLimit, true);
        }
        if (!messagesLoaded_) {
            messagesLoaded_ = ReadMessages(kLoadLimit, true);
        }
        if (calls_.size() != callsBefore || messages_.size() != messagesBefore) {
            WriteLog("[HISTORY] %zu calls and %zu messages read from %s\n",
                     calls_.size() - callsBefore, messages_.size() - messagesBefore,
                     HistoryFile().c_str());
            SetCallFilter(callFilter_);
            FilterMessagesByParty();
            TellLoadListeners();
        }
        StartWriter();
        if (!pendingCalls_.empty()) {
            SaveCalls(0);
        }
        if (!pendingMessages_.empty()) {
            SaveMessages(0);
        }
        TellIfMessageIdsMoved();
    }
    const bool done = HistoryDb() != nullptr && IsLoaded() && UnsavedCount() == 0;
    if (done && retryArmed_) {
        retryTimer_->KillTimer(kRetryTimerId);
        retryArmed_ = false;
    }
    return done;
}

void CHistoryManager::TellLoadListeners() {
    messageIdsMoved_ = false;
    // A listener may remove itself while told.
    const auto listeners = loadListeners_;
    for (const auto& listener : listeners) {
        listener.second();
    }
}

int CHistoryManager::AddLoadListener(std::function<void()> listener) {
    const int id = nextListenerId_++;
    loadListeners_.emplace_back(id, std::move(listener));
    return id;
}

void CHistoryManager::RemoveLoadListener(int id) {
    std::erase_if(loadListeners_, [id](const auto& listener) { return listener.first == id; });
}

bool CHistoryManager::SaveAtExit() {
    retryTimer_.reset();
    retryArmed_ = false;
    if (HistoryDb() == nullptr && profile_ != nullptr) {
        profile_->CreateHistoryTables(false);
    }
    SQLiteDatabase* db = HistoryDb();
    if (db != nullptr) {
        db->SetBusyTimeout(kExitLockWaitMs);
    }
    // What the exit's bound tells, should these saves outlast it.
    PublishUnsaved();
    if (writer_) {
        // A commit that comes back hands on what came meanwhile; a failure ends the round.
        WriteCallsLater(true);
        FinishWrites();
    }
    bool saved = writer_ ? pendingCalls_.empty() : SaveCalls(0);
    // A lock that outlasted the wait is not waited for again by the saves that follow.
    if (!saved && db != nullptr) {
        db->SetBusyTimeout(kLockWaitMs);
    }
    saved = SaveMessages(0) && saved;
    PublishUnsaved();
    if (!saved && db != nullptr) {
        db->SetBusyTimeout(kLockWaitMs);
    }
    if (!exitSettingsQueued_) {
        SaveHistorySettings();
    }
    if (db != nullptr) {
        db->SetBusyTimeout(kLockWaitMs);
    }
    return saved;
}

uint64_t CHistoryManager::LastCallId() const {
    return std::max(LargestCallRow(), LargestEntryId(calls_));
}

uint64_t CHistoryManager::LastMessageId() const {
    return std::max(LargestRowId(HistoryDb(), Table(kTableMessages)),
                    std::max(LargestEntryId(messages_), LargestEntryId(partyMessages_)));
}

bool CHistoryManager::SaveCalls(int rewrite) {
    SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        NoteSave(WhyNotSaved());
        return false;
    }
    if (writer_ && rewrite == 0) {
        WriteCallsLater();
        return pendingCalls_.empty();
    }
    std::vector<std::pair<CallHistoryEntry*, uint64_t>> written;
    std::string failure;
    const bool committed = InsertRows(
        *db, Table(kTableCalls),
        " (id, caller, callee, duration, calltype, starttime, direction, dialed_number) VALUES "
        "(@id, @caller, @callee, @duration, @calltype, @starttime, @direction, @dialed_number );",
        rewrite != 0 ? AllEntries(calls_) : pendingCalls_, rewrite,
        [](SQLiteStatement& insert, const CallHistoryRecord& record) {
            insert.BindString(2, record.caller.storedText);
            insert.BindString(3, record.callee.storedText);
            insert.BindInt(4, record.duration);
            insert.BindInt(5, record.callType);
            insert.BindInt64(6, record.startTime);
            insert.BindInt(7, record.direction);
            insert.BindString(8, record.dialledNumber);
        },
        written, failure);
    if (committed) {
        // A call still waiting for its row keeps an id no row has.
        TakeWrittenRows(
            written, pendingCalls_,
            [](CallHistoryEntry& entry, uint64_t id) {
                entry.record.id = static_cast<int64_t>(id);
            },
            [this] { return LastCallId(); });
    }
    NoteSave(failure);
    return committed && pendingCalls_.empty();
}

bool CHistoryManager::SaveMessages(int rewrite) {
    SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        NoteSave(WhyNotSaved());
        return false;
    }
    // Each inserted row's id, taken from SQLite: status updates and deletions address the row by
    // the message's id, so the two must never differ.
    std::vector<std::pair<MessageHistoryEntry*, uint64_t>> written;
    std::string failure;
    const bool committed = InsertRows(*db, Table(kTableMessages), kMessageInsert,
                                      rewrite != 0 ? AllEntries(messages_) : pendingMessages_,
                                      rewrite, BindMessageRow, written, failure);
    if (committed) {
        // A message still waiting for its row keeps an id no row has.
        TakeWrittenRows(
            written, pendingMessages_,
            [this](MessageHistoryEntry& entry, uint64_t id) { MoveMessageId(entry.record, id); },
            [this] { return LastMessageId(); });
        if (!written.empty()) {
            idFixUp_ = 0;
        }
    }
    NoteSave(failure);
    return committed && pendingMessages_.empty();
}

void CHistoryManager::NoteSave(const std::string& failure, size_t refused) {
    if (UnsavedCount() + refused == 0) {
        if (saveFailing_) {
            saveFailing_ = false;
            WriteLog("[HISTORY] Every call and message is saved again\n");
        }
        return;
    }
    if (failure.empty()) {
        // Nothing failed: what still waits is under way (the writer's thread has it, or it came
        // after the writer's round and follows it).
        return;
    }
    if (UnsavedCount() > 0) {
        ArmRetry();
    }
    if (saveFailing_) {
        return;
    }
    // Once, not per row: what waits is written by the retries or the next save that succeeds.
    saveFailing_ = true;
    const std::string& reason = failure;
    WriteLog("[HISTORY] %zu calls and %zu messages could not be saved to %s: %s\n",
             pendingCalls_.size(), pendingMessages_.size() + refused, HistoryPlace().c_str(),
             reason.c_str());
    if (saveFailureSink_) {
        saveFailureSink_(reason);
    }
}

void CHistoryManager::MoveMessageId(MessageRecord& record, uint64_t id) {
    // The party view's copy of this message follows its id.
    for (auto& copy : partyMessages_) {
        MessageRecord& other = copy->record;
        if (other.id == record.id && other.requestId == record.requestId &&
            other.time == record.time && other.direction == record.direction) {
            other.id = id;
            other.unsaved = record.unsaved;
        }
    }
    if (record.id != id) {
        messageIdsMoved_ = true;
    }
    record.id = id;
}

void CHistoryManager::TellIfMessageIdsMoved() {
    // The views keep copies of the records and address a deletion by the copy's id: they must
    // hold the ids the messages have now.
    if (messageIdsMoved_) {
        TellLoadListeners();
    }
}

std::function<void(SQLiteDatabase&)> CHistoryManager::HistorySettingsWrite() const {
    return [table = Table(kTableHistoryCfg), calls = callSortColumn_,
            messages = messageSortColumn_](SQLiteDatabase& db) {
        // Columns as they were stored: the exit does not wait for the disk to take them again.
        if (TableHolds(db, kTableHistoryCfg,
                       {{GetKeyName(kKeyCallSortOrder), std::to_string(calls)},
                        {GetKeyName(kKeyMsgSortOrder), std::to_string(messages)}})) {
            return;
        }
        SQLiteTransaction transaction(db);
        SQLiteStatement(db).SqlStatement("DELETE FROM " + table + ";");
        SQLiteStatement insert(db);
        insert.Sql("INSERT INTO " + table + " (key, value) VALUES (@key, @value);");
        insert.BindString(1, GetKeyName(kKeyCallSortOrder));
        insert.BindString(2, std::to_string(calls));
        insert.Execute();
        insert.Reset();
        insert.BindString(1, GetKeyName(kKeyMsgSortOrder));
        insert.BindString(2, std::to_string(messages));
        insert.Execute();
        insert.FreeQuery();
        transaction.Commit();
    };
}

bool CHistoryManager::SaveHistorySettings() {
    SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        return false;
    }
    try {
        HistorySettingsWrite()(*db);
        return true;
    } catch (const SQLiteException&) {
        // The old rows stay.
        return false;
    }
}

void CHistoryManager::BeginExit() {
    SQLiteDatabase* db = HistoryDb();
    if (!writer_ || db == nullptr) {
        return;
    }
    // Everything the exit writes goes to the writer now, and the exit waits for it from its
    // timer: the GUI thread never waits for the disk, not even at the end.
    if (writerClearing_) {
        writerClearing_->Hurry();
    }
    WriteCallsLater(true);
    exitSettingsQueued_ = WriteNowOrLater(*db, HistorySettingsWrite(), "the sort columns");
}

bool CHistoryManager::WritesPending() {
    if (!writer_) {
        return false;
    }
    writer_->ApplyDone();
    return writer_->Outstanding() > 0;
}

int64_t CHistoryManager::AddCall(const CallHistoryRecord& record) {
    return AddCalls({record}).front();
}

std::vector<int64_t> CHistoryManager::AddCalls(std::vector<CallHistoryRecord> records) {
    // Ids as one call at a time would get them, with the table and the list looked at once.
    IdGiver<CallHistoryEntry> ids(LargestCallRow(), {&calls_});
    const size_t first = calls_.size();
    for (CallHistoryRecord& record : records) {
        auto entry = std::make_unique<CallHistoryEntry>();
        entry->record = std::move(record);
        // What the exchange sent is kept, shown and stored only as valid text.
        entry->record.MakeTextsValid();
        entry->record.id = static_cast<int64_t>(ids.Give(static_cast<uint64_t>(entry->record.id)));
        pendingCalls_.push_back(entry.get());
        calls_.push_back(std::move(entry));
    }
    // One transaction for the whole burst, written before the calls are placed so that the rows
    // take their ids in the order the records came.
    SaveCalls(0);
    std::vector<int64_t> added;
    added.reserve(calls_.size() - first);
    for (size_t i = first; i < calls_.size(); ++i) {
        added.push_back(calls_[i]->record.id);
    }
    PlaceCalls(first);
    TrimCalls();
    return added;
}

uint64_t CHistoryManager::AddMessage(const MessageRecord& record) {
    return AddMessages({record}).front();
}

std::vector<uint64_t> CHistoryManager::AddMessages(std::vector<MessageRecord> records,
                                                   std::vector<bool>* stored) {
    // Ids as one message at a time would get them, with the table and the lists looked at once.
    IdGiver<MessageHistoryEntry> ids(LargestRowId(HistoryDb(), Table(kTableMessages)),
                                     {&messages_, &partyMessages_});
    const size_t first = messages_.size();
    bool partyGrew = false;
    for (MessageRecord& record : records) {
        auto entry = std::make_unique<MessageHistoryEntry>();
        entry->record = std::move(record);
        // What other parties sent is kept, shown and stored only as valid text.
        entry->record.MakeTextsValid();
        entry->record.id = ids.Give(entry->record.id);
        latestMessageTime_ = std::max(latestMessageTime_, entry->record.time);
        if (messageView_ == kPartyMessages && OtherParty(entry->record) == selectedParty_) {
            partyMessages_.push_back(std::make_unique<MessageHistoryEntry>(entry->record));
            partyGrew = true;
        }
        pendingMessages_.push_back(entry.get());
        messages_.push_back(std::move(entry));
    }
    // One transaction for the whole burst, written before the sort so that the rows take their
    // ids in the order the messages came: the newest rows are the ones read at the next start.
    SaveMessages(0);
    std::vector<uint64_t> added;
    added.reserve(messages_.size() - first);
    if (stored != nullptr) {
        stored->clear();
        stored->reserve(messages_.size() - first);
    }
    std::vector<MessageHistoryEntry*> refused;
    for (size_t i = first; i < messages_.size(); ++i) {
        const bool committed = messages_[i]->record.unsaved == 0;
        if (stored != nullptr) {
            stored->push_back(committed);
            if (!committed) {
                // The exchange hears it was not taken and keeps it: kept here as well, it would
                // be stored later and again when the exchange sends it once more.
                refused.push_back(messages_[i].get());
                added.push_back(0);
                continue;
            }
        }
        added.push_back(messages_[i]->record.id);
    }
    if (!refused.empty()) {
        ForgetMessages(refused);
    }
    if (partyGrew) {
        SortFrom<MessageHistoryEntry, TimeAndId>(partyMessages_, 0, messageSortDirection_ != 0,
                                                 MessageTimeAndId);
    }
    PlaceMessages(first);
    TellIfMessageIdsMoved();
    return added;
}

void CHistoryManager::AddArrivedMessages(std::vector<MessageRecord> records,
                                         MessagesCommitted done) {
    if (!writer_) {
        std::vector<bool> stored;
        const std::vector<uint64_t> ids = AddMessages(std::move(records), &stored);
        if (done) {
            done(ids);
        }
        return;
    }
    auto job = std::make_shared<MessageWrite>();
    job->copies.reserve(records.size());
    for (MessageRecord& record : records) {
        // What other parties sent is kept, shown and stored only as valid text.
        record.MakeTextsValid();
        latestMessageTime_ = std::max(latestMessageTime_, record.time);
        job->copies.emplace_back(record);
    }
    const std::string table = Table(kTableMessages);
    writer_->Queue(
        [job, table](SQLiteDatabase* db) {
            InsertCopies(db, table, kMessageInsert, job->copies, BindMessageRow, job->written,
                         job->failure);
        },
        [this, job, done = std::move(done)] {
            std::vector<uint64_t> ids(job->copies.size(), 0);
            std::vector<std::unique_ptr<MessageHistoryEntry>> rows;
            rows.reserve(job->written.size());
            for (const auto& [index, rowId] : job->written) {
                ids[index] = rowId;
                auto entry = std::make_unique<MessageHistoryEntry>(job->copies[index].record);
                entry->record.id = rowId;
                entry->record.unsaved = 0;
                rows.push_back(std::move(entry));
            }
            TakeArrivedRows(std::move(rows));
            NoteSave(job->failure, job->copies.size() - job->written.size());
            if (done) {
                done(ids);
            }
        });
}

void CHistoryManager::TakeArrivedRows(std::vector<std::unique_ptr<MessageHistoryEntry>> rows) {
    if (rows.empty()) {
        return;
    }
    // A load that read the file while the job was under way may list these rows already.
    std::unordered_set<uint64_t> listed;
    for (const auto& held : messages_) {
        if (held->record.unsaved == 0) {
            listed.insert(held->record.id);
        }
    }
    std::unordered_set<uint64_t> rowIds;
    const size_t first = messages_.size();
    bool partyGrew = false;
    for (auto& entry : rows) {
        const MessageRecord& record = entry->record;
        rowIds.insert(record.id);
        if (listed.contains(record.id)) {
            continue;
        }
        if (messageView_ == kPartyMessages && OtherParty(record) == selectedParty_) {
            partyMessages_.push_back(std::make_unique<MessageHistoryEntry>(record));
            partyGrew = true;
        }
        messages_.push_back(std::move(entry));
    }
    // A message still waiting for its row keeps an id no row has.
    std::optional<uint64_t> last;
    for (MessageHistoryEntry* entry : pendingMessages_) {
        if (rowIds.contains(entry->record.id)) {
            if (!last) {
                last = LastMessageId();
            }
            MoveMessageId(entry->record, ++*last);
        }
    }
    idFixUp_ = 0;
    if (partyGrew) {
        SortFrom<MessageHistoryEntry, TimeAndId>(partyMessages_, 0, messageSortDirection_ != 0,
                                                 MessageTimeAndId);
    }
    PlaceMessages(first);
    TellIfMessageIdsMoved();
}

void CHistoryManager::ForgetMessages(const std::vector<MessageHistoryEntry*>& entries) {
    const std::unordered_set<const MessageHistoryEntry*> gone(entries.begin(), entries.end());
    for (const MessageHistoryEntry* entry : entries) {
        const MessageRecord& record = entry->record;
        std::erase_if(partyMessages_, [&record](const auto& copy) {
            return copy->record.id == record.id && copy->record.requestId == record.requestId &&
                   copy->record.time == record.time && copy->record.direction == record.direction;
        });
    }
    std::erase_if(pendingMessages_,
                  [&gone](const MessageHistoryEntry* entry) { return gone.contains(entry); });
    std::erase_if(messages_, [&gone](const auto& entry) { return gone.contains(entry.get()); });
}

void CHistoryManager::RemoveFilteredCalls() {
    filteredCalls_.clear();
    std::erase_if(callsUnderWay_, [this](const auto& underWay) {
        return InCallFilter(callFilter_, underWay.second->record.callType);
    });
    std::erase_if(pendingCalls_, [this](const CallHistoryEntry* entry) {
        return InCallFilter(callFilter_, entry->record.callType);
    });
    std::erase_if(calls_, [this](const auto& entry) {
        return InCallFilter(callFilter_, entry->record.callType);
    });
}

bool CHistoryManager::ClearCalls(int tableFlag) {
    RemoveFilteredCalls();
    SQLiteDatabase* db = HistoryDb();
    if (tableFlag == 0) {
        return true;
    }
    if (db == nullptr) {
        return false;
    }
    std::string condition;
    switch (callFilter_) {
        case kCallTypes4And5:
            condition = "calltype=4 OR calltype=5";
            break;
        case kCallTypes1And2:
            condition = "calltype=2 OR calltype=1";
            break;
        case kCallType3:
            condition = "calltype=3";
            break;
        default:
            break;
    }
    if (writer_) {
        // After the rows queued before it, a piece at a time on the writer's thread; a piece
        // that fails is logged there and leaves the rows it did not reach.
        ++writerClears_;
        writer_->Queue(
            [clearing = writerClearing_, table = Table(kTableCalls),
             condition](SQLiteDatabase* db) {
                if (db != nullptr && clearing->Start(*db, table, condition)) {
                    while (clearing->Step(*db)) {
                    }
                }
            },
            [this] { --writerClears_; });
        return true;
    }
    // The rows stay when the first piece fails; memory no longer shows them.
    return clearing_.Start(*db, Table(kTableCalls), condition);
}

bool CHistoryManager::ContinueClearing() {
    // The writer clears on its own thread: nothing is left for the caller to drive.
    if (writer_) {
        return false;
    }
    SQLiteDatabase* db = HistoryDb();
    return db != nullptr && clearing_.Step(*db);
}

void CHistoryManager::SetCallFilter(int filter) {
    callFilter_ = filter;
    filteredCalls_.clear();
    if (filter == kAllCallTypes) {
        return;
    }
    for (auto& entry : calls_) {
        if (InCallFilter(filter, entry->record.callType)) {
            filteredCalls_.push_back(entry.get());
        }
    }
}

CHistoryManager::MessageRefs CHistoryManager::GetMessageList(int conversations) const {
    if (conversations != 0) {
        return conversations_;
    }
    MessageRefs all;
    all.reserve(messages_.size());
    for (const auto& entry : messages_) {
        all.push_back(entry.get());
    }
    return all;
}

int CHistoryManager::FindMessage(uint64_t id, MessageRecord& record) const {
    for (const auto& entry : messages_) {
        if (entry->record.id == id) {
            record = entry->record;
            return 1;
        }
    }
    return 0;
}

int CHistoryManager::UpdateMessageStatus(uint64_t requestId, int delivered, int errorCode) {
    auto found = std::find_if(messages_.begin(), messages_.end(), [requestId](const auto& e) {
        return e->record.requestId == requestId;
    });
    if (found == messages_.end()) {
        return 0;
    }
    MessageRecord& record = (*found)->record;
    if (delivered != 0) {
        record.deliveryStatus = 2;
    } else {
        record.deliveryStatus = 0;
        record.errorCode = errorCode;
    }
    SQLiteDatabase* db = HistoryDb();
    // A message not yet written has no row of its own; it is written with this status later.
    if (db != nullptr && record.unsaved == 0) {
        const std::string sql = "UPDATE " + Table(kTableMessages) +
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
        WriteNowOrLater(*db, update, "the delivery status of a message");
    }
    if (messageView_ == kAllMessages) {
        return 1;
    }
    for (auto& copy : partyMessages_) {
        if (copy->record.requestId == requestId) {
            copy->record.deliveryStatus = record.deliveryStatus;
            if (delivered == 0) {
                copy->record.errorCode = errorCode;
            }
            copy->record.id = record.id;
            return 1;
        }
    }
    return 0;
}

void CHistoryManager::FilterMessagesByParty() {
    partyMessages_.clear();
    if (messageView_ == kAllMessages) {
        return;
    }
    for (const auto& entry : messages_) {
        const MessageRecord& record = entry->record;
        const HistoryParty& other = record.direction != 0 ? record.recipient : record.sender;
        if (other.address == selectedParty_ || other.shortNumber == selectedParty_) {
            partyMessages_.push_back(std::make_unique<MessageHistoryEntry>(record));
        }
    }
}

bool CHistoryManager::DeleteMessage(uint64_t id) {
    bool rowOfItsOwn = true;
    auto found = std::find_if(messages_.begin(), messages_.end(),
                              [id](const auto& e) { return e->record.id == id; });
    if (found != messages_.end()) {
        // An unsaved message's id is no row's id; its deletion must not hit another row.
        rowOfItsOwn = (*found)->record.unsaved == 0;
        std::erase(pendingMessages_, found->get());
        messages_.erase(found);
    }
    auto copy = std::find_if(partyMessages_.begin(), partyMessages_.end(),
                             [id](const auto& e) { return e->record.id == id; });
    if (copy != partyMessages_.end()) {
        partyMessages_.erase(copy);
    }
    conversations_.clear();
    if (!messages_.empty()) {
        SortMessages(messageSortColumn_, messageSortDirection_);
    }
    SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        return false;
    }
    if (!rowOfItsOwn) {
        return true;
    }
    const std::string sql = "DELETE FROM " + Table(kTableMessages) + " WHERE id=@id;";
    return WriteNowOrLater(
        *db,
        [sql, row = static_cast<int64_t>(id)](SQLiteDatabase& on) {
            SQLiteStatement erase(on);
            erase.Sql(sql);
            erase.BindInt64(1, row);
            erase.ExecuteAndFree();
        },
        "a deleted message");
}

bool CHistoryManager::WriteNowOrLater(SQLiteDatabase& db,
                                      const std::function<void(SQLiteDatabase&)>& write,
                                      const char* what) {
    if (writer_) {
        // Nobody waits for it: it goes to the writer, behind what was given to it before.
        writer_->Queue(
            [write, what = std::string(what)](SQLiteDatabase* on) {
                try {
                    if (on == nullptr) {
                        throw SQLiteException("the history file cannot be opened", SQLITE_CANTOPEN);
                    }
                    write(*on);
                } catch (const SQLiteException& failure) {
                    WriteLog("[HISTORY] Not written (%s): %s\n", what.c_str(),
                             failure.Description().c_str());
                }
            },
            nullptr);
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

void CHistoryManager::ClearMessages() {
    conversations_.clear();
    partyMessages_.clear();
    pendingMessages_.clear();
    messages_.clear();
}

void CHistoryManager::ClearAll() {
    FinishWrites();
    if (SQLiteDatabase* db = HistoryDb()) {
        clearing_.Finish(*db);
    }
    if (UnsavedCount() > 0) {
        droppedUnsaved_ += UnsavedCount();
        WriteLog("[HISTORY] %zu calls and %zu messages were never saved and are dropped\n",
                 pendingCalls_.size(), pendingMessages_.size());
    }
    callFilter_ = kAllCallTypes;
    messageView_ = kAllMessages;
    ClearCalls(0);
    ClearMessages();
}

void CHistoryManager::SortCalls(int column, int direction) {
    callSortDirection_ = direction;
    callSortColumn_ = column;
    PlaceCalls(0);
}

void CHistoryManager::PlaceCalls(size_t first) {
    const bool ascending = callSortDirection_ != 0;
    switch (callSortColumn_) {
        case 0:
            SortFrom<CallHistoryEntry, std::string>(calls_, first, ascending, [](const auto& e) {
                return StringUtils::Lowered(e.record.caller.storedText);
            });
            break;
        case 1:
            SortFrom<CallHistoryEntry, std::string>(calls_, first, ascending, [](const auto& e) {
                return StringUtils::Lowered(e.record.callee.storedText);
            });
            break;
        case 2:
            SortFrom<CallHistoryEntry, int64_t>(calls_, first, ascending,
                                                [](const auto& e) { return e.record.startTime; });
            break;
        case 3:
            SortFrom<CallHistoryEntry, int>(calls_, first, ascending,
                                            [](const auto& e) { return e.record.callType; });
            break;
        case 4:
            SortFrom<CallHistoryEntry, int>(calls_, first, ascending,
                                            [](const auto& e) { return e.record.duration; });
            break;
        default:
            break;
    }
}

bool CHistoryManager::TrimCalls() {
    if (calls_.size() <= kListLimit) {
        return false;
    }
    // Ids grow with the rows: the smallest written ones are the oldest calls, and a call whose
    // row is not written yet is never dropped.
    std::vector<int64_t> written;
    written.reserve(calls_.size());
    for (const auto& entry : calls_) {
        if (entry->record.unsaved == 0) {
            written.push_back(entry->record.id);
        }
    }
    const size_t excess = std::min(calls_.size() - kListLimit, written.size());
    if (excess == 0) {
        return false;
    }
    std::nth_element(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(excess - 1),
                     written.end());
    const int64_t newestDropped = written[excess - 1];
    auto dropped = [newestDropped](const CallHistoryEntry& entry) {
        return entry.record.unsaved == 0 && entry.record.id <= newestDropped;
    };
    std::erase_if(filteredCalls_,
                  [&dropped](const CallHistoryEntry* entry) { return dropped(*entry); });
    std::erase_if(calls_, [&dropped](const auto& entry) { return dropped(*entry); });
    return true;
}

void CHistoryManager::SortMessages(int column, int direction) {
    messageSortDirection_ = direction;
    messageSortColumn_ = column;
    PlaceMessages(0);
}

void CHistoryManager::PlaceMessages(size_t first) {
    const bool ascending = messageSortDirection_ != 0;
    switch (messageSortColumn_) {
        case 0:
            SortFrom<MessageHistoryEntry, std::string>(
                messages_, first, ascending,
                [](const auto& e) { return StringUtils::Lowered(e.record.sender.storedText); });
            break;
        case 1:
            SortFrom<MessageHistoryEntry, std::string>(
                messages_, first, ascending,
                [](const auto& e) { return StringUtils::Lowered(e.record.recipient.storedText); });
            break;
        case 2:
        case 3:
            SortFrom<MessageHistoryEntry, TimeAndId>(messages_, first, ascending, MessageTimeAndId);
            break;
        default:
            break;
    }
    RebuildConversations();
}

void CHistoryManager::RebuildConversations() {
    conversations_.clear();
    // One block for all the set's nodes, given back at once.
    std::pmr::monotonic_buffer_resource nodes;
    std::pmr::unordered_set<std::string_view> seen(&nodes);
    seen.reserve(messages_.size());
    for (auto& entry : messages_) {
        if (seen.insert(OtherParty(entry->record)).second) {
            conversations_.push_back(entry.get());
        }
    }
}
