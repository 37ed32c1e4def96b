#include "history/CHistoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <unordered_set>

#include "base/StringUtils.h"
#include "history/HistoryHome.h"
#include "history/HistoryIdGiver.h"
#include "history/HistoryJobRows.h"
#include "history/HistoryRows.h"
#include "history/HistoryTableClearing.h"
#include "history/HistoryWriter.h"
#include "platform/MessageTarget.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/StoreNames.h"
#include "store/WriteLog.h"

namespace {

constexpr uint32_t kRetryTimerId = 1;
// The historycfg keys of the unanswered arrivals, each followed by its number.
constexpr char kUnansweredKey[] = "UnansweredIm:";
// Posted by the writer's thread to the retry target when a job of its is done.
constexpr MessageCode kWritesDone = WM_APP + 0x3F1;

std::string Table(int index) {
    return GetTableName(index);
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

}  // namespace

CHistoryManager::CHistoryManager(HistoryHome* home)
    : home_(home),
      writerLockWait_(HistoryWriter::kLockWait),
      edits_([this] { ArmRetry(); },
             [this](const std::string& failure) { listeners_.TellFailure(failure); },
             [this] { return WhyWriterHasNoFile(); }) {}

CHistoryManager::~CHistoryManager() = default;

SQLiteDatabase* CHistoryManager::HistoryDb() const {
    return home_ != nullptr ? home_->GetHistoryDb() : nullptr;
}

std::string CHistoryManager::HistoryFile() const {
    const SQLiteDatabase* db = HistoryDb();
    return db != nullptr ? db->Path() : std::string();
}

std::string CHistoryManager::HistoryPlace() const {
    const std::string open = HistoryFile();
    if (!open.empty() || home_ == nullptr) {
        return open.empty() ? std::string("history.db") : open;
    }
    return home_->GetProfileFolder() + "/history.db";
}

std::string CHistoryManager::WhyNotOpen() const {
    if (HistoryDb() != nullptr) {
        return std::string();
    }
    // A file another process held at start-up did not fail to open: the retries open it.
    return home_ != nullptr ? home_->OpenFailure(HistoryPlace())
                            : std::string("no profile is open");
}

std::string CHistoryManager::WhyNotSaved() const {
    if (home_ != nullptr && !home_->HistoryBusy().empty()) {
        return home_->HistoryBusy();
    }
    return "the history file is not open";
}

void CHistoryManager::ReadOwnAddresses() {
    ownPhone_.clear();
    ownUser_.clear();
    if (home_ != nullptr) {
        home_->OwnAddresses(ownPhone_, ownUser_);
    }
}

bool CHistoryManager::IsOwnAddress(const std::string& address) const {
    return StringUtils::EqualsIgnoringCase(address, ownPhone_) ||
           StringUtils::EqualsIgnoringCase(address, ownUser_);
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
    const auto listed = ListedIds(lists_.Calls());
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
    const bool whole = HistoryRows::ReadCalls(*db, limit, keep, read);
    if (whole) {
        // Once per read of the table: new calls are numbered from it without asking the file.
        largestCallRow_ = std::max(largestCallRow_, HistoryRows::LargestRowId(db, kTableCalls));
    }
    uint64_t largestRead = 0;
    CallList& calls = lists_.Calls();
    // Oldest first, so that the newest stay known longest.
    for (auto entry = read.rbegin(); entry != read.rend(); ++entry) {
        recentCalls_.Remember(RecentCallKeys::KeyOf((*entry)->record));
    }
    for (auto& entry : read) {
        largestRead = std::max(largestRead, static_cast<uint64_t>(entry->record.id));
        // The rows took their ids in the order the calls came.
        entry->arrival = static_cast<uint64_t>(entry->record.id);
        calls.push_back(std::move(entry));
    }
    if (keepHeld && largestRead > 0) {
        MoveUnsavedIdsAbove(largestRead);
    }
    if (!calls.empty()) {
        lists_.PlaceCalls(0);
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
    const auto listed = ListedIds(lists_.Messages());
    const auto keep = [&listed](const MessageRecord& record) {
        return !record.recipient.address.empty() && !record.sender.address.empty() &&
               !record.body.empty() && !listed.contains(record.id);
    };
    MessageList read;
    const bool whole = HistoryRows::ReadMessages(*db, limit, keep, read);
    if (whole) {
        largestMessageRow_ =
            std::max(largestMessageRow_, HistoryRows::LargestRowId(db, kTableMessages));
        ReadUnanswered(*db);
    }
    uint64_t largestRead = 0;
    MessageList& messages = lists_.Messages();
    for (auto& entry : read) {
        latestMessageTime_ = std::max(latestMessageTime_, entry->record.time);
        largestRead = std::max(largestRead, entry->record.id);
        messages.push_back(std::move(entry));
    }
    if (keepHeld && largestRead > 0) {
        MoveUnsavedIdsAbove(largestRead);
    }
    if (!messages.empty()) {
        lists_.PlaceMessages(0);
    }
    return whole;
}

void CHistoryManager::ReadUnanswered(SQLiteDatabase& db) {
    try {
        SQLiteStatement query(db);
        query.Sql("SELECT key, value FROM " + Table(kTableHistoryCfg) + " WHERE key LIKE '" +
                  kUnansweredKey + "%';");
        while (query.FetchRow()) {
            const std::string key = query.GetColumnString(0).substr(sizeof kUnansweredKey - 1);
            const uint64_t number = std::strtoull(key.c_str(), nullptr, 10);
            if (number != 0) {
                unanswered_.emplace(number, query.GetColumnString(1));
            }
        }
    } catch (const SQLiteException& failure) {
        // Without them, a message sent again is stored again: the log says why.
        WriteLog("[HISTORY] The unanswered messages of %s could not be read: %s\n",
                 HistoryPlace().c_str(), failure.Description().c_str());
    }
}

uint64_t CHistoryManager::KeepUnanswered(const std::string& what) {
    SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        return 0;
    }
    // A key no other run gave, whether or not its keys were read yet.
    uint64_t key = 0;
    while (key == 0 || unanswered_.contains(key)) {
        key = keyNumbers_() >> 11;
    }
    unanswered_.emplace(key, what);
    edits_.WriteSetting(db, kUnansweredKey + std::to_string(key), what);
    return key;
}

void CHistoryManager::DropUnanswered(uint64_t key) {
    if (unanswered_.erase(key) > 0) {
        edits_.WriteSetting(HistoryDb(), kUnansweredKey + std::to_string(key), std::string());
    }
}

void CHistoryManager::MoveUnsavedIdsAbove(uint64_t largestRow) {
    const uint64_t last = std::max({largestRow, lists_.LargestCallId(), lists_.LargestMessageId()});
    unsaved_.MoveIdsAbove(largestRow, last, [this](MessageHistoryEntry& entry, uint64_t id) {
        MoveMessageId(entry.record, id);
    });
}

void CHistoryManager::StartRetries(MessageLoop& loop) {
    retryTimer_ = std::make_unique<MessageTarget>(loop, [this](Message& message) -> int64_t {
        if (message.code == WM_TIMER && message.wParam == kRetryTimerId) {
            Retry();
        } else if (message.code == kWritesDone && writer_) {
            writer_->ApplyDone();
            if (home_ != nullptr) {
                home_->TellCompanionsSetAside();
            }
            if (followWhenIdle_ && writer_ && writer_->Outstanding() == 0) {
                FollowItsFile();
            }
        } else if (message.code == kFollowFile) {
            FollowItsFile();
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
        HistoryFile(), [target = retryTimer_->Handle()] { target.Post(kWritesDone); },
        HistoryDb()->FileKey(), writerLockWait_);
    edits_.UseWriter(writer_.get());
}

void CHistoryManager::FinishWrites() {
    // An outcome applied may hand on what came meanwhile.
    while (writer_ && writer_->Outstanding() > 0) {
        writer_->Finish();
    }
}

uint64_t CHistoryManager::LargestCallRow() const {
    return largestCallRow_;
}

template <class Entry>
void CHistoryManager::WriteLater(bool evenUnread) {
    using Job = RowsWrite<Entry>;
    // Read first: a row written before the stored ones are listed would be listed twice.
    if (!evenUnread && !(Job::kCalls ? callsLoaded_ : messagesLoaded_)) {
        ArmRetry();
        return;
    }
    auto job = std::make_shared<Job>();
    if (!unsaved_.StartJob(job->copies, job->keys)) {
        return;
    }
    writer_->Queue(
        [job, clearing = edits_.WriterClearing(), tally = tally_](SQLiteDatabase* db) {
            // A repeat's row is on the disk already: nothing of it is left to save.
            if constexpr (Job::kCalls) {
                job->committed = HistoryRows::InsertCallCopies(db, job->copies, job->written,
                                                               job->repeatedAt, job->failure);
                tally->Committed(job->Saved(), 0);
            } else {
                job->committed = HistoryRows::InsertMessageCopies(db, job->copies, job->written,
                                                                  job->repeatedAt, job->failure);
                tally->Committed(0, job->Saved());
            }
            NoteRowsWritten(*clearing, Job::kTable, job->written);
        },
        [this, job] {
            TakeRowsJob(*job);
            // Rows that failed alone leave their reason even when the rest were committed.
            NoteSave(job->failure);
            if (job->committed && !job->failure.empty()) {
                // Some rows failed alone: they wait for the next round.
                ArmRetry();
            } else if (job->committed) {
                // What came meanwhile.
                WriteLater<Entry>();
            }
        });
}

void CHistoryManager::WriteCallsLater(bool evenUnread) {
    WriteLater<CallHistoryEntry>(evenUnread);
}

void CHistoryManager::WriteMessagesLater(bool evenUnread) {
    WriteLater<MessageHistoryEntry>(evenUnread);
}

void CHistoryManager::TakeRowsJob(const CallWrite& job) {
    largestCallRow_ = std::max(largestCallRow_, LastRow(job.written));
    const auto repeated = unsaved_.CallsUnderWay(job.keys, job.repeatedAt);
    unsaved_.TakeWrittenCalls(unsaved_.EndCallsJob(job.keys, job.written),
                              [this] { return LastCallId(); });
    DropRepeatedCalls(repeated);
    tally_->Publish(UnsavedCalls(), UnsavedMessages(), job.Saved(), 0);
    // Calls written may make room for older ones to go: the views then refill.
    if (lists_.TrimCalls()) {
        listeners_.Tell();
    }
}

void CHistoryManager::TakeRowsJob(const MessageWrite& job) {
    largestMessageRow_ = std::max(largestMessageRow_, LastRow(job.written));
    std::vector<uint64_t> gone;
    std::vector<size_t> at;
    const auto repeated = unsaved_.MessagesUnderWay(job.keys, job.repeatedAt);
    const auto written = unsaved_.EndMessagesJob(job.keys, job.written, gone, at);
    if (!repeated.empty()) {
        ForgetMessages(repeated);
        listeners_.Tell();
    }
    unsaved_.TakeWrittenMessages(
        written,
        [this](MessageHistoryEntry& entry, uint64_t id) { MoveMessageId(entry.record, id); },
        [this] { return LastMessageId(); });
    tally_->Publish(UnsavedCalls(), UnsavedMessages(), 0, job.Saved());
    for (size_t i = 0; i < written.size(); ++i) {
        // A delivery report that came while the row was under way is the row's too.
        const MessageRecord& now = written[i].first->record;
        const MessageRecord& sent = job.copies[at[i]].record;
        if (now.deliveryStatus != sent.deliveryStatus || now.errorCode != sent.errorCode) {
            edits_.UpdateStatus(HistoryDb(), now);
        }
    }
    for (const uint64_t row : gone) {
        // Deleted while its row was under way: the row goes too.
        edits_.DeleteMessage(HistoryDb(), row);
    }
    listeners_.TellIfIdsMoved();
}

void CHistoryManager::ArmRetry() {
    if (retryTimer_ && !retryArmed_) {
        retryArmed_ = retryTimer_->SetTimer(kRetryTimerId, kRetryInterval);
    }
}

bool CHistoryManager::Retry() {
    FollowItsFile();
    if (HistoryDb() == nullptr && home_ != nullptr) {
        home_->CreateHistoryTables(false);
    }
    if (HistoryDb() != nullptr) {
        // Read before the waiting rows are written, so none of them is read back as a row.
        const size_t callsBefore = lists_.Calls().size();
        const size_t messagesBefore = lists_.Messages().size();
        if (!callsLoaded_) {
            callsLoaded_ = ReadCalls(kLoadLimit, true);
        }
        if (!messagesLoaded_) {
            messagesLoaded_ = ReadMessages(kLoadLimit, true);
        }
        if (lists_.Calls().size() != callsBefore || lists_.Messages().size() != messagesBefore) {
            WriteLog("[HISTORY] %zu calls and %zu messages read from %s\n",
                     lists_.Calls().size() - callsBefore, lists_.Messages().size() - messagesBefore,
                     HistoryFile().c_str());
            SetCallFilter(lists_.CallFilterNow());
            FilterMessagesByParty();
            listeners_.Tell();
        }
        StartWriter();
        if (!unsaved_.Calls().empty()) {
            SaveCalls(0);
        }
        if (!unsaved_.Messages().empty()) {
            SaveMessages(0);
        }
        edits_.Resume();
        listeners_.TellIfIdsMoved();
    }
    const bool done = HistoryDb() != nullptr && IsLoaded() && UnsavedCount() == 0 &&
                      !edits_.Clearing() && !edits_.Waiting();
    if (done && retryArmed_) {
        retryTimer_->KillTimer(kRetryTimerId);
        retryArmed_ = false;
    }
    return done;
}

int CHistoryManager::AddLoadListener(std::function<void()> listener) {
    return listeners_.Add(std::move(listener));
}

void CHistoryManager::RemoveLoadListener(int id) {
    listeners_.Remove(id);
}

void CHistoryManager::SetSaveFailureSink(SaveFailureSink sink) {
    listeners_.SetSaveFailureSink(std::move(sink));
}

void CHistoryManager::SetSavedAgainSink(std::function<void()> sink) {
    listeners_.SetSavedAgainSink(std::move(sink));
}

bool CHistoryManager::SaveAtExit() {
    retryTimer_.reset();
    retryArmed_ = false;
    if (HistoryDb() == nullptr && home_ != nullptr) {
        home_->CreateHistoryTables(false);
    }
    // The exit's saves may wait, within the exit's bound: the writer's jobs end first, so that
    // a file that went meanwhile is known and followed before the last rows are written.
    FinishWrites();
    FollowItsFile();
    SQLiteDatabase* db = HistoryDb();
    if (db != nullptr) {
        db->SetBusyTimeout(kExitLockWaitMs);
    }
    // What the exit's bound tells, should these saves outlast it.
    PublishUnsaved();
    if (writer_) {
        // A commit that comes back hands on what came meanwhile; a failure ends the round.
        WriteCallsLater(true);
        WriteMessagesLater(true);
        FinishWrites();
        // The file went during these: the new one, written without a writer now, takes them.
        if (FollowItsFile()) {
            db = HistoryDb();
        }
    }
    bool saved = writer_ ? unsaved_.Calls().empty() : SaveCalls(0);
    // A lock that outlasted the wait is not waited for again by the saves that follow.
    if (!saved && db != nullptr) {
        db->SetBusyTimeout(kLockWaitMs);
    }
    saved = (writer_ ? unsaved_.Messages().empty() : SaveMessages(0)) && saved;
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
    return std::max(LargestCallRow(), lists_.LargestCallId());
}

uint64_t CHistoryManager::LastMessageId() const {
    return std::max(largestMessageRow_, lists_.LargestMessageId());
}

bool CHistoryManager::SaveCalls(int rewrite) {
    std::vector<CallHistoryEntry*> repeated;
    const bool saved = SaveCallsNow(rewrite, repeated);
    DropRepeatedCalls(repeated);
    return saved;
}

void CHistoryManager::DropRepeatedCalls(const std::vector<CallHistoryEntry*>& entries) {
    if (entries.empty()) {
        return;
    }
    WriteLog("[HISTORY] %zu call records came again and are not listed twice\n", entries.size());
    const std::unordered_set<const CallHistoryEntry*> gone(entries.begin(), entries.end());
    unsaved_.ForgetCalls([&gone](const CallHistoryEntry& entry) { return gone.contains(&entry); });
    lists_.ForgetCalls(gone);
    listeners_.Tell();
}

bool CHistoryManager::SaveCallsNow(int rewrite, std::vector<CallHistoryEntry*>& repeated) {
    FollowItsFile();
    SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        NoteSave(WhyNotSaved());
        return false;
    }
    if (writer_ && rewrite == 0) {
        WriteCallsLater();
        return unsaved_.Calls().empty();
    }
    UnsavedHistory::WrittenCalls written;
    std::string failure;
    const bool committed =
        HistoryRows::InsertCalls(*db, rewrite != 0 ? AllEntries(lists_.Calls()) : unsaved_.Calls(),
                                 rewrite != 0, written, repeated, failure);
    if (committed) {
        const std::unordered_set<const CallHistoryEntry*> held(repeated.begin(), repeated.end());
        unsaved_.ForgetCalls(
            [&held](const CallHistoryEntry& entry) { return held.contains(&entry); });
        for (const auto& row : written) {
            largestCallRow_ = std::max(largestCallRow_, row.second);
        }
        // A call still waiting for its row keeps an id no row has.
        unsaved_.TakeWrittenCalls(written, [this] { return LastCallId(); });
    }
    NoteSave(failure);
    return committed && unsaved_.Calls().empty();
}

bool CHistoryManager::SaveMessages(int rewrite) {
    std::vector<MessageHistoryEntry*> repeated;
    const bool saved = SaveMessagesNow(rewrite, repeated);
    if (!repeated.empty()) {
        ForgetMessages(repeated);
        listeners_.Tell();
    }
    return saved;
}

bool CHistoryManager::SaveMessagesNow(int rewrite, std::vector<MessageHistoryEntry*>& repeated) {
    FollowItsFile();
    SQLiteDatabase* db = HistoryDb();
    if (db == nullptr) {
        NoteSave(WhyNotSaved());
        return false;
    }
    if (writer_ && rewrite == 0) {
        WriteMessagesLater();
        return unsaved_.Messages().empty();
    }
    // Each inserted row's id, taken from SQLite: status updates and deletions address the row by
    // the message's id, so the two must never differ.
    UnsavedHistory::WrittenMessages written;
    std::string failure;
    const bool committed = HistoryRows::InsertMessages(
        *db, rewrite != 0 ? AllEntries(lists_.Messages()) : unsaved_.Messages(), rewrite != 0,
        written, repeated, failure);
    if (committed) {
        unsaved_.ForgetMessages(
            std::unordered_set<const MessageHistoryEntry*>(repeated.begin(), repeated.end()));
        for (const auto& row : written) {
            largestMessageRow_ = std::max(largestMessageRow_, row.second);
        }
        // A message still waiting for its row keeps an id no row has.
        unsaved_.TakeWrittenMessages(
            written,
            [this](MessageHistoryEntry& entry, uint64_t id) { MoveMessageId(entry.record, id); },
            [this] { return LastMessageId(); });
    }
    NoteSave(failure);
    return committed && unsaved_.Messages().empty();
}

std::string CHistoryManager::WhyWriterHasNoFile() const {
    if (FateOfItsFile() != FileFate::Same) {
        // Not a failure to tell: the retry makes a new file from the lists and tells that.
        return std::string();
    }
    const std::string why = writer_ ? writer_->WhyNotOpen() : std::string();
    return why.empty() ? HistoryRows::NoFileFailure() : why;
}

void CHistoryManager::SetWriterLockWait(std::chrono::milliseconds wait) {
    writerLockWait_ = wait;
}

void CHistoryManager::NoteSave(const std::string& failure, size_t refused) {
    if (UnsavedCount() + refused == 0) {
        listeners_.SavedAll();
        return;
    }
    if (failure.empty()) {
        // Nothing failed: what still waits is under way (the writer's thread has it, or it came
        // after the writer's round and follows it).
        return;
    }
    if (FateOfItsFile() != FileFate::Same) {
        // Not a failure to tell: a new file is made, what waits written into it, and that told.
        FollowItsFileSoon();
        ArmRetry();
        return;
    }
    if (UnsavedCount() > 0) {
        ArmRetry();
    }
    // A writer that could not open the file says why.
    const std::string told =
        failure == HistoryRows::NoFileFailure() ? WhyWriterHasNoFile() : failure;
    listeners_.SaveFailed(told, std::to_string(UnsavedCalls()) + " calls and " +
                                    std::to_string(UnsavedMessages() + refused) +
                                    " messages could not be saved to " + HistoryPlace() + ": " +
                                    told);
}

void CHistoryManager::MoveMessageId(MessageRecord& record, uint64_t id) {
    if (lists_.MoveMessageId(record, id)) {
        listeners_.IdsMoved();
    }
}

bool CHistoryManager::SaveHistorySettings() {
    return HistoryRowEdits::SaveSortColumns(HistoryDb(), lists_.CallSortColumn(),
                                            lists_.MessageSortColumn());
}

void CHistoryManager::BeginExit() {
    FollowItsFile();
    SQLiteDatabase* db = HistoryDb();
    if (!writer_ || db == nullptr) {
        return;
    }
    // Everything the exit writes goes to the writer now, and the exit waits for it from its
    // timer: the GUI thread never waits for the disk, not even at the end.
    edits_.Hurry();
    // What a lock kept back goes now, in the order it came, before what the exit adds.
    edits_.Resume();
    WriteCallsLater(true);
    WriteMessagesLater(true);
    exitSettingsQueued_ =
        edits_.WriteSortColumns(*db, lists_.CallSortColumn(), lists_.MessageSortColumn());
}

bool CHistoryManager::WaitForWriter(std::chrono::steady_clock::time_point bound) {
    return !writer_ || writer_->WaitForOutcome(bound);
}

bool CHistoryManager::WritesPending() {
    if (!writer_) {
        return false;
    }
    writer_->ApplyDone();
    return writer_->Outstanding() > 0;
}

CHistoryManager::MessageRefs CHistoryManager::GetMessageList(int conversations) const {
    if (conversations != 0) {
        return lists_.Conversations();
    }
    return AllEntries(lists_.Messages());
}

int CHistoryManager::FindMessage(uint64_t id, MessageRecord& record) const {
    for (const auto& entry : lists_.Messages()) {
        if (entry->record.id == id) {
            record = entry->record;
            return 1;
        }
    }
    return 0;
}
