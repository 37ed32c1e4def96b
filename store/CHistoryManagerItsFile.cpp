// The history writes only into its own file: a history.db deleted or replaced while the console
// runs is followed by a new one, into which goes everything the lists hold.
#include <algorithm>
#include <vector>

#include "store/CHistoryManager.h"
#include "store/HistoryWriter.h"
#include "store/SQLiteDatabase.h"
#include "store/StoreFileKey.h"
#include "store/WinProfile.h"

namespace {

// Marks the entries whose rows were in the lost file unsaved again and puts them ahead of those
// that wait, in the order of their rows.
template <class Entry>
void WriteAgain(const std::vector<std::unique_ptr<Entry>>& entries, std::vector<Entry*>& pending) {
    std::vector<Entry*> written;
    for (const auto& entry : entries) {
        if (entry->record.unsaved == 0) {
            written.push_back(entry.get());
        }
    }
    std::sort(written.begin(), written.end(),
              [](const Entry* a, const Entry* b) { return a->record.id < b->record.id; });
    for (Entry* entry : written) {
        entry->record.unsaved = 1;
    }
    pending.insert(pending.begin(), written.begin(), written.end());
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
    if (renewingFile_ || profile_ == nullptr) {
        return false;
    }
    const FileFate fate = FateOfItsFile();
    if (fate == FileFate::Same) {
        return false;
    }
    renewingFile_ = true;
    // The writer's jobs end first: given no file, each gives back what it held.
    FinishWrites();
    writer_.reset();
    writerClearing_.reset();
    std::string notice;
    const bool renewed = profile_->RenewHistoryFile(fate, notice);
    for (auto& entry : partyMessages_) {
        entry->record.unsaved = 1;
    }
    WriteAgain(calls_, pendingCalls_);
    WriteAgain(messages_, pendingMessages_);
    if (renewed) {
        StartWriter();
        SaveCalls(0);
        SaveMessages(0);
        TellIfMessageIdsMoved();
    }
    renewingFile_ = false;
    profile_->TellOperator(notice);
    return true;
}
