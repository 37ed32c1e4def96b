// The history writes only into its own file: a history.db deleted or replaced while the console
// runs is followed by a new one, into which goes everything the lists hold; one written over by
// an older copy of itself is given back what the lists hold that it lost.
#include "history/CHistoryManager.h"
#include "history/HistoryHome.h"
#include "history/HistoryWriter.h"
#include "platform/StringTable.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/StoreCompanions.h"
#include "store/StoreFileKey.h"
#include "store/StoreNames.h"
#include "store/WriteLog.h"

namespace {

constexpr uint32_t kWentBackText = 4645;

// The largest row id the table holds; throws when it cannot be read (a lock).
uint64_t LargestRowHeld(SQLiteDatabase& db, int tableIndex) {
    SQLiteStatement query(db);
    query.Sql(std::string("SELECT MAX(id) FROM ") + GetTableName(tableIndex) + ";");
    return query.FetchRow() ? static_cast<uint64_t>(query.GetColumnInt64(0)) : 0;
}

}  // namespace

FileFate CHistoryManager::FateOfItsFile() const {
    const SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        return FileFate::Same;
    }
    const FileFate found = writer_ ? writer_->Fate() : FileFate::Same;
    return found != FileFate::Same ? found : db->Fate();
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
    if (fate == FileFate::WentBack) {
        FollowItsOlderSelf();
        return true;
    }
    renewingFile_ = true;
    // The writer's jobs end first: given no file, each gives back what it held.
    FinishWrites();
    edits_.UseWriter(nullptr);
    writer_.reset();
    std::string notice;
    const bool renewed = home_->RenewHistoryFile(fate, notice);
    for (auto& entry : lists_.PartyMessages()) {
        entry->record.unsaved = 1;
    }
    unsaved_.WriteAgain(lists_.Calls(), lists_.Messages());
    if (renewed) {
        StartWriter();
        SaveCalls(0);
        SaveMessages(0);
        listeners_.TellIfIdsMoved();
    }
    renewingFile_ = false;
    home_->TellOperator(notice);
    return true;
}

void CHistoryManager::FollowItsOlderSelf() {
    SQLiteDatabase* db = HistoryDb();
    renewingFile_ = true;
    // The writer's jobs end first: given no file, each gives back what it held.
    FinishWrites();
    edits_.UseWriter(nullptr);
    writer_.reset();
    uint64_t callsHeld = 0;
    uint64_t messagesHeld = 0;
    try {
        callsHeld = LargestRowHeld(*db, kTableCalls);
        messagesHeld = LargestRowHeld(*db, kTableMessages);
    } catch (const SQLiteException& e) {
        // Locked: the file is looked at again by the retries.
        WriteLog("[HISTORY] %s cannot be read: %s\n", HistoryFile().c_str(), e.what());
        renewingFile_ = false;
        StartWriter();
        ArmRetry();
        return;
    }
    TakeStoreAsItIsNow(*db->FileKey());
    // The older copy holds the rows up to its largest ids; those the lists hold above them were
    // written in this run (or after the copy was made) and are lost from the file.
    const auto [calls, messages] =
        unsaved_.WriteAgainAbove(lists_.Calls(), lists_.Messages(), callsHeld, messagesHeld);
    for (auto& entry : lists_.PartyMessages()) {
        if (entry->record.id > messagesHeld) {
            entry->record.unsaved = 1;
        }
    }
    StartWriter();
    SaveCalls(0);
    SaveMessages(0);
    listeners_.TellIfIdsMoved();
    renewingFile_ = false;
    home_->TellOperator(strings::Load(
        kWentBackText, {HistoryFile(), std::to_string(calls), std::to_string(messages)}));
}
