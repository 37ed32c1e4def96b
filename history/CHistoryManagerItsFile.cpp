// The history writes only into its own file: a history.db deleted or replaced while the console
// runs is followed by a new one, into which goes everything the lists hold.
#include "history/CHistoryManager.h"
#include "history/HistoryHome.h"
#include "history/HistoryWriter.h"
#include "store/SQLiteDatabase.h"
#include "store/StoreFileKey.h"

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
    const FileFate fate = FateOfItsFile();
    if (fate == FileFate::Same) {
        return false;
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
