// The history writes only into its own file: a history.db deleted or replaced while the console
// runs is followed by a new one, into which goes everything the lists hold; one another writer
// changed (an older copy written over it) is given back what the lists hold that it lost. What
// became of the file is learnt by the writer, which looks before each of its jobs on its own
// thread: the GUI thread neither looks at the file's name (a hung network folder would hold it
// there) nor waits for the writer's jobs before the file is followed.
#include <algorithm>
#include <climits>
#include <unordered_map>

#include "history/CHistoryManager.h"
#include "history/HistoryHome.h"
#include "history/HistoryWriter.h"
#include "platform/MessageTarget.h"
#include "platform/StringTable.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/StoreCompanions.h"
#include "store/StoreFileKey.h"
#include "store/StoreNames.h"
#include "store/WriteLog.h"

namespace {

// The rows of the table with ids from first to last, each id with the time column's value: what
// the file holds of the listed entries. Throws when it cannot be read (a lock).
std::unordered_map<int64_t, int64_t> RowTimes(SQLiteDatabase& db, int tableIndex,
                                              const char* timeColumn, int64_t first, int64_t last) {
    std::unordered_map<int64_t, int64_t> rows;
    if (first > last) {
        return rows;
    }
    SQLiteStatement query(db);
    query.Sql(std::string("SELECT id, ") + timeColumn + " FROM " + GetTableName(tableIndex) +
              " WHERE id BETWEEN ? AND ?;");
    query.BindInt64(1, first);
    query.BindInt64(2, last);
    while (query.FetchRow()) {
        rows.emplace(query.GetColumnInt64(0), query.GetColumnInt64(1));
    }
    return rows;
}

// The smallest and largest ids of the entries whose rows were written.
template <class Entries>
std::pair<int64_t, int64_t> WrittenIds(const Entries& entries) {
    int64_t first = INT64_MAX;
    int64_t last = INT64_MIN;
    for (const auto& entry : entries) {
        if (entry->record.unsaved == 0) {
            const auto id = static_cast<int64_t>(entry->record.id);
            first = std::min(first, id);
            last = std::max(last, id);
        }
    }
    return {first, last};
}

}  // namespace

FileFate CHistoryManager::FateOfItsFile() const {
    const SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        return FileFate::Same;
    }
    // Without a writer (before the retries run) nothing waits on this thread but the statement
    // itself, which opens the same name anyway.
    return writer_ ? writer_->Fate() : db->Fate();
}

void CHistoryManager::FollowItsFileSoon() {
    if (retryTimer_) {
        retryTimer_->Handle().Post(kFollowFile);
    } else {
        FollowItsFile();
    }
}

bool CHistoryManager::FollowItsFile() {
    if (renewingFile_ || home_ == nullptr) {
        return false;
    }
    home_->TellCompanionsSetAside();
    const FileFate fate = FateOfItsFile();
    if (fate == FileFate::Same) {
        return false;
    }
    if (writer_ && (writer_->Outstanding() > 0 || writer_->Applying())) {
        // The writer's jobs end first: given no file, each gives back what it held, and the last
        // one's outcome brings the following here again; the writer outlives the outcome it is
        // applying now.
        followWhenIdle_ = true;
        if (writer_->Outstanding() == 0) {
            FollowItsFileSoon();
        }
        return true;
    }
    followWhenIdle_ = false;
    if (fate == FileFate::ChangedElsewhere) {
        FollowChangesElsewhere();
        AddArrivalsHeld();
        return true;
    }
    renewingFile_ = true;
    edits_.UseWriter(nullptr);
    writer_.reset();
    std::string notice;
    const bool renewed = home_->RenewHistoryFile(fate, notice);
    for (auto& entry : lists_.PartyMessages()) {
        entry->record.unsaved = 1;
    }
    unsaved_.WriteAgain(lists_.Calls(), lists_.Messages());
    PublishUnsaved();
    if (renewed) {
        StartWriter();
        SaveCalls(0);
        SaveMessages(0);
        listeners_.TellIfIdsMoved();
    }
    renewingFile_ = false;
    home_->TellOperator(notice);
    AddArrivalsHeld();
    return true;
}

void CHistoryManager::AddArrivalsHeld() {
    // Messages that arrived while the file was followed go into it now.
    std::vector<HeldArrivals> held;
    held.swap(arrivalsAfterRenewal_);
    for (HeldArrivals& arrivals : held) {
        AddArrivedMessages(std::move(arrivals.records), std::move(arrivals.done));
    }
}

bool CHistoryManager::FollowingItsFile() {
    // A following done now has already taken in what it held: only one that waits for the
    // writer's jobs holds what comes meanwhile.
    FollowItsFile();
    return followWhenIdle_;
}

void CHistoryManager::FollowChangesElsewhere() {
    SQLiteDatabase* db = HistoryDb();
    renewingFile_ = true;
    // The writer's jobs have ended (FollowItsFile waited for them without holding anyone).
    edits_.UseWriter(nullptr);
    writer_.reset();
    std::unordered_map<int64_t, int64_t> callRows;
    std::unordered_map<int64_t, int64_t> messageRows;
    try {
        const auto [firstCall, lastCall] = WrittenIds(lists_.Calls());
        callRows = RowTimes(*db, kTableCalls, "starttime", firstCall, lastCall);
        const auto [firstMessage, lastMessage] = WrittenIds(lists_.Messages());
        messageRows = RowTimes(*db, kTableMessages, "msg_time", firstMessage, lastMessage);
    } catch (const SQLiteException& e) {
        // Locked: the file is looked at again by the retries.
        WriteLog("[HISTORY] %s cannot be read: %s\n", HistoryFile().c_str(), e.what());
        renewingFile_ = false;
        StartWriter();
        ArmRetry();
        return;
    }
    TakeStoreAsItIsNow(*db->FileKey());
    // Another program's change to rows the console does not list stays; a listed entry whose row
    // is gone, or holds another call (an older copy written over the file, rows deleted), is
    // written again.
    const auto lost = [](const std::unordered_map<int64_t, int64_t>& rows, int64_t id,
                         int64_t time) {
        const auto row = rows.find(id);
        return row == rows.end() || row->second != time;
    };
    const auto [calls, messages] = unsaved_.WriteAgainWhere(
        lists_.Calls(), lists_.Messages(),
        [&](const CallHistoryEntry& entry) {
            return lost(callRows, entry.record.id, entry.record.startTime);
        },
        [&](const MessageHistoryEntry& entry) {
            return lost(messageRows, static_cast<int64_t>(entry.record.id), entry.record.time);
        });
    for (auto& entry : lists_.PartyMessages()) {
        if (lost(messageRows, static_cast<int64_t>(entry->record.id), entry->record.time)) {
            entry->record.unsaved = 1;
        }
    }
    StartWriter();
    SaveCalls(0);
    SaveMessages(0);
    listeners_.TellIfIdsMoved();
    renewingFile_ = false;
    if (calls + messages > 0) {
        home_->TellOperator(strings::Load(
            StringId::kRowsLost, {HistoryFile(), std::to_string(calls), std::to_string(messages)}));
    }
}
