// The history writes only into its own file: a history.db deleted or replaced while the console
// runs is followed by a new one, into which goes everything the lists hold. What became of the
// file is learnt by the writer, which looks before each of its jobs on its own thread: the GUI
// thread neither looks at the file's name (a hung network folder would hold it there) nor waits
// for the writer's jobs before the new file is made.
#include "history/CHistoryManager.h"
#include "history/HistoryHome.h"
#include "history/HistoryWriter.h"
#include "platform/MessageTarget.h"
#include "store/SQLiteDatabase.h"
#include "store/StoreFileKey.h"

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
    const FileFate fate = FateOfItsFile();
    if (fate == FileFate::Same) {
        return false;
    }
    if (writer_ && (writer_->Outstanding() > 0 || writer_->Applying())) {
        // The writer's jobs end first: given no file, each gives back what it held, and the last
        // one's outcome brings the renewal here again; the writer outlives the outcome it is
        // applying now.
        followWhenIdle_ = true;
        if (writer_->Outstanding() == 0) {
            FollowItsFileSoon();
        }
        return true;
    }
    followWhenIdle_ = false;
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
    // Messages that arrived while the file was followed go into the new one now.
    std::vector<HeldArrivals> held;
    held.swap(arrivalsAfterRenewal_);
    for (HeldArrivals& arrivals : held) {
        AddArrivedMessages(std::move(arrivals.records), std::move(arrivals.done));
    }
    return true;
}

bool CHistoryManager::FollowingItsFile() {
    return FollowItsFile() || followWhenIdle_;
}
