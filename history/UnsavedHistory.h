#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "history/CallHistoryEntry.h"
#include "history/MessageHistoryEntry.h"

// The calls and messages whose rows are not committed yet, in the order they came, and which of
// them the writer has under way: what a save or the writer's next job writes, and what the exit
// counts as unsaved. The entries belong to the lists; an entry that leaves the lists leaves here
// first.
//
// The writer takes one job of calls and one of messages at a time: what comes while a commit is
// under way goes together in the next. A job knows its entries by keys, so that an entry removed
// meanwhile is not touched when its row comes back.
//
// One owner thread (the history's).
class UnsavedHistory {
public:
    template <class Entry>
    using Written = std::vector<std::pair<Entry*, uint64_t>>;
    using WrittenCalls = Written<CallHistoryEntry>;
    using WrittenMessages = Written<MessageHistoryEntry>;
    // Where the writer's job put its rows: each written copy's place among the job's copies,
    // with its row's id.
    using WrittenAt = std::vector<std::pair<size_t, uint64_t>>;

    void AddCall(CallHistoryEntry* entry) { calls_.waiting.push_back(entry); }
    void AddMessage(MessageHistoryEntry* entry) { messages_.waiting.push_back(entry); }
    const std::vector<CallHistoryEntry*>& Calls() const { return calls_.waiting; }
    const std::vector<MessageHistoryEntry*>& Messages() const { return messages_.waiting; }
    size_t Count() const { return calls_.waiting.size() + messages_.waiting.size(); }

    // Entries whose rows were in a file that is gone: unsaved again, ahead of those that wait, in
    // the order of their rows. No job may be out.
    void WriteAgain(const std::vector<std::unique_ptr<CallHistoryEntry>>& calls,
                    const std::vector<std::unique_ptr<MessageHistoryEntry>>& messages);
    // The same for the entries whose rows the file lost (another writer changed it): how many
    // calls and messages.
    std::pair<size_t, size_t> WriteAgainWhere(
        const std::vector<std::unique_ptr<CallHistoryEntry>>& calls,
        const std::vector<std::unique_ptr<MessageHistoryEntry>>& messages,
        const std::function<bool(const CallHistoryEntry&)>& callLost,
        const std::function<bool(const MessageHistoryEntry&)>& messageLost);

    // Leaves the calls that match, the messages given, every message.
    void ForgetCalls(const std::function<bool(const CallHistoryEntry&)>& match);
    void ForgetMessages(const std::unordered_set<const MessageHistoryEntry*>& entries);
    void ForgetMessages();

    // The written entries are saved and leave; setId gives one its row's id. A waiting one whose
    // id a new row took then gets one past lastId's answer (the largest id held or stored).
    void TakeWrittenCalls(const WrittenCalls& written, const std::function<uint64_t()>& lastId);
    void TakeWrittenMessages(const WrittenMessages& written,
                             const std::function<void(MessageHistoryEntry&, uint64_t)>& setId,
                             const std::function<uint64_t()>& lastId);
    // Entries whose ids may be a row's that was read later get ids above largestRow, from last
    // on; moveMessage gives a message its new id.
    void MoveIdsAbove(uint64_t largestRow, uint64_t last,
                      const std::function<void(MessageHistoryEntry&, uint64_t)>& moveMessage);

    // A job for the writer: copies of the entries waiting, with their keys. False (and nothing
    // handed) while a job of the kind is out or when nothing waits.
    bool StartJob(std::vector<CallHistoryEntry>& copies, std::vector<uint64_t>& keys);
    bool StartJob(std::vector<MessageHistoryEntry>& copies, std::vector<uint64_t>& keys);
    // The job came back: the entries still listed, with the ids of the rows written for them.
    // Of rows whose entries left meanwhile, gone takes the ids; at takes the place of each
    // written entry's copy. The job is over.
    WrittenCalls EndCallsJob(const std::vector<uint64_t>& keys, const WrittenAt& writtenAt);
    WrittenMessages EndMessagesJob(const std::vector<uint64_t>& keys, const WrittenAt& writtenAt,
                                   std::vector<uint64_t>& gone, std::vector<size_t>& at);
    // The entries still listed of the job's copies at these places (before the job is ended).
    std::vector<CallHistoryEntry*> CallsUnderWay(const std::vector<uint64_t>& keys,
                                                 const std::vector<size_t>& at) const {
        return calls_.UnderWay(keys, at);
    }
    std::vector<MessageHistoryEntry*> MessagesUnderWay(const std::vector<uint64_t>& keys,
                                                       const std::vector<size_t>& at) const {
        return messages_.UnderWay(keys, at);
    }
    bool CallsJobOut() const { return calls_.out; }
    bool MessagesJobOut() const { return messages_.out; }

private:
    template <class Entry>
    struct Book {
        std::vector<Entry*> waiting;
        // The entries whose rows the writer is writing, by the key their job knows them by.
        std::unordered_map<uint64_t, Entry*> underWay;
        uint64_t nextKey = 1;
        bool out = false;

        bool Start(std::vector<Entry>& copies, std::vector<uint64_t>& keys);
        Written<Entry> End(const std::vector<uint64_t>& keys, const WrittenAt& writtenAt,
                           std::vector<uint64_t>* gone, std::vector<size_t>* at);
        void Forget(const std::function<bool(const Entry*)>& match);
        std::vector<Entry*> UnderWay(const std::vector<uint64_t>& keys,
                                     const std::vector<size_t>& at) const {
            std::vector<Entry*> entries;
            for (const size_t index : at) {
                const auto held = underWay.find(keys[index]);
                if (held != underWay.end()) {
                    entries.push_back(held->second);
                }
            }
            return entries;
        }
    };

    Book<CallHistoryEntry> calls_;
    Book<MessageHistoryEntry> messages_;
};
