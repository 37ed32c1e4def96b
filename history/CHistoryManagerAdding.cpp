// New calls and messages join the history: each kept as valid text, given an id, written (a
// burst in one transaction, arriving messages by the writer before they are listed) and placed
// among the sorted entries; what the exchange sent again is taken once.
#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include "history/CHistoryManager.h"
#include "history/HistoryIdGiver.h"
#include "history/HistoryJobRows.h"
#include "history/HistoryRows.h"
#include "history/HistoryWriter.h"
#include "store/StoreNames.h"
#include "store/WriteLog.h"

int64_t CHistoryManager::AddCall(const CallHistoryRecord& record) {
    return AddCalls({record}).front();
}

std::vector<int64_t> CHistoryManager::AddCalls(std::vector<CallHistoryRecord> records) {
    CallList& calls = lists_.Calls();
    // Ids as one call at a time would get them, with the table and the list looked at once.
    HistoryIdGiver<CallHistoryEntry> ids(LargestCallRow(), {&calls});
    const size_t first = calls.size();
    // Each record's entry, or none for a call taken before.
    std::vector<CallHistoryEntry*> entries;
    entries.reserve(records.size());
    for (CallHistoryRecord& record : records) {
        auto entry = std::make_unique<CallHistoryEntry>();
        entry->record = std::move(record);
        // What the exchange sent is kept, shown and stored only as valid text.
        entry->record.MakeTextsValid();
        std::string key = RecentCallKeys::KeyOf(entry->record);
        if (recentCalls_.Holds(key)) {
            entries.push_back(nullptr);
            continue;
        }
        recentCalls_.Remember(std::move(key));
        entry->record.id = static_cast<int64_t>(ids.Give(static_cast<uint64_t>(entry->record.id)));
        entry->arrival = lists_.NextArrival();
        unsaved_.AddCall(entry.get());
        entries.push_back(entry.get());
        calls.push_back(std::move(entry));
    }
    if (calls.size() - first < records.size()) {
        WriteLog("[HISTORY] %zu call records came again and are not listed twice\n",
                 records.size() - (calls.size() - first));
    }
    // One transaction for the whole burst, written before the calls are placed so that the rows
    // take their ids in the order the records came.
    std::vector<CallHistoryEntry*> repeated;
    SaveCallsNow(0, repeated);
    const std::unordered_set<const CallHistoryEntry*> held(repeated.begin(), repeated.end());
    std::vector<int64_t> added;
    added.reserve(entries.size());
    for (const CallHistoryEntry* entry : entries) {
        added.push_back(entry != nullptr && !held.contains(entry) ? entry->record.id : 0);
    }
    lists_.PlaceCalls(first);
    DropRepeatedCalls(repeated);
    lists_.TrimCalls();
    // A call that came while the exit waits for the disk counts with what the exit's bound tells.
    PublishUnsaved();
    return added;
}

uint64_t CHistoryManager::AddMessage(const MessageRecord& record) {
    return AddMessages({record}).front();
}

std::vector<uint64_t> CHistoryManager::AddMessages(std::vector<MessageRecord> records) {
    return AddMessagesNow(std::move(records), nullptr);
}

std::vector<uint64_t> CHistoryManager::AddMessagesNow(std::vector<MessageRecord> records,
                                                      std::vector<bool>* stored) {
    MessageList& messages = lists_.Messages();
    // Ids as one message at a time would get them, with the table and the lists looked at once.
    HistoryIdGiver<MessageHistoryEntry> ids(largestMessageRow_,
                                            {&messages, &lists_.PartyMessages()});
    const size_t first = messages.size();
    bool partyGrew = false;
    for (MessageRecord& record : records) {
        auto entry = std::make_unique<MessageHistoryEntry>();
        entry->record = std::move(record);
        // What other parties sent is kept, shown and stored only as valid text.
        entry->record.MakeTextsValid();
        entry->record.id = ids.Give(entry->record.id);
        latestMessageTime_ = std::max(latestMessageTime_, entry->record.time);
        unsaved_.AddMessage(entry.get());
        partyGrew = lists_.AppendMessage(std::move(entry)) || partyGrew;
    }
    // One transaction for the whole burst, written before the sort so that the rows take their
    // ids in the order the messages came: the newest rows are the ones read at the next start.
    std::vector<MessageHistoryEntry*> repeats;
    SaveMessagesNow(0, repeats);
    const std::unordered_set<const MessageHistoryEntry*> held(repeats.begin(), repeats.end());
    std::vector<uint64_t> added;
    added.reserve(messages.size() - first);
    if (stored != nullptr) {
        stored->clear();
        stored->reserve(messages.size() - first);
    }
    std::vector<MessageHistoryEntry*> refused;
    for (size_t i = first; i < messages.size(); ++i) {
        if (held.contains(messages[i].get())) {
            // Stored before: taken, and not listed twice.
            if (stored != nullptr) {
                stored->push_back(true);
            }
            refused.push_back(messages[i].get());
            added.push_back(kRepeatedMessage);
            continue;
        }
        const bool committed = messages[i]->record.unsaved == 0;
        if (stored != nullptr) {
            stored->push_back(committed);
            if (!committed) {
                // The exchange hears it was not taken and keeps it: kept here as well, it would
                // be stored later and again when the exchange sends it once more.
                refused.push_back(messages[i].get());
                added.push_back(0);
                continue;
            }
        }
        added.push_back(messages[i]->record.id);
    }
    if (!refused.empty()) {
        ForgetMessages(refused);
    }
    if (partyGrew) {
        lists_.PlacePartyMessages();
    }
    lists_.PlaceMessages(first);
    listeners_.TellIfIdsMoved();
    PublishUnsaved();
    return added;
}

void CHistoryManager::AddArrivedMessages(std::vector<MessageRecord> records,
                                         MessagesCommitted done) {
    if (FollowingItsFile()) {
        // Into the new file, once it is made: the exchange is answered then.
        arrivalsAfterRenewal_.push_back(HeldArrivals{std::move(records), std::move(done)});
        return;
    }
    if (!writer_) {
        std::vector<bool> stored;
        const std::vector<uint64_t> ids = AddMessagesNow(std::move(records), &stored);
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
    // Until its outcome is applied its rows are in the file but not in the lists: a clear asked
    // for meanwhile keeps them.
    auto written = std::shared_ptr<const HistoryRowEdits::WrittenRows>(job, &job->written);
    arrivalsUnderWay_.push_back(written);
    writer_->Queue(
        [job, clearing = edits_.WriterClearing()](SQLiteDatabase* db) {
            HistoryRows::InsertMessageCopies(db, job->copies, job->written, job->repeatedAt,
                                             job->failure);
            NoteRowsWritten(*clearing, kTableMessages, job->written);
        },
        [this, job, written, done = std::move(done)] {
            std::erase(arrivalsUnderWay_, written);
            if (job->written.empty() && FateOfItsFile() != FileFate::Same) {
                // The file went before the job: the messages go into the new one, and the
                // exchange hears of them then.
                std::vector<MessageRecord> again;
                again.reserve(job->copies.size());
                for (const MessageHistoryEntry& copy : job->copies) {
                    again.push_back(copy.record);
                }
                arrivalsAfterRenewal_.push_back(HeldArrivals{std::move(again), done});
                FollowItsFileSoon();
                return;
            }
            largestMessageRow_ = std::max(largestMessageRow_, LastRow(job->written));
            std::vector<uint64_t> ids(job->copies.size(), 0);
            for (const size_t index : job->repeatedAt) {
                ids[index] = kRepeatedMessage;
            }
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
            NoteSave(job->failure,
                     job->copies.size() - job->written.size() - job->repeatedAt.size());
            if (done) {
                done(ids);
            }
        });
}

void CHistoryManager::TakeArrivedRows(std::vector<std::unique_ptr<MessageHistoryEntry>> rows) {
    if (rows.empty()) {
        return;
    }
    MessageList& messages = lists_.Messages();
    // A load that read the file while the job was under way may list these rows already.
    const auto listed = ListedIds(messages);
    std::unordered_set<uint64_t> rowIds;
    const size_t first = messages.size();
    bool partyGrew = false;
    for (auto& entry : rows) {
        rowIds.insert(entry->record.id);
        if (!listed.contains(entry->record.id)) {
            partyGrew = lists_.AppendMessage(std::move(entry)) || partyGrew;
        }
    }
    // A message still waiting for its row keeps an id no row has.
    std::optional<uint64_t> last;
    for (MessageHistoryEntry* entry : unsaved_.Messages()) {
        if (rowIds.contains(entry->record.id)) {
            if (!last) {
                last = LastMessageId();
            }
            MoveMessageId(entry->record, ++*last);
        }
    }
    if (partyGrew) {
        lists_.PlacePartyMessages();
    }
    lists_.PlaceMessages(first);
    listeners_.TellIfIdsMoved();
}

void CHistoryManager::ForgetMessages(const std::vector<MessageHistoryEntry*>& entries) {
    const std::unordered_set<const MessageHistoryEntry*> gone(entries.begin(), entries.end());
    unsaved_.ForgetMessages(gone);
    lists_.ForgetMessages(gone);
    PublishUnsaved();
}
