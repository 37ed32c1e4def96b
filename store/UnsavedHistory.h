#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "store/CallHistoryEntry.h"
#include "store/MessageHistoryEntry.h"

// The calls and messages whose rows are not committed yet, in the order they came, and which of
// the calls the writer has under way: what a save or the writer's next job writes, and what the
// exit counts as unsaved. The entries belong to the lists; an entry that leaves the lists leaves
// here first.
//
// The writer takes one job of calls at a time: the calls that come while a commit is under way
// go together in the next. A job knows its calls by keys, so that a call removed meanwhile is not
// touched when its row comes back.
//
// One owner thread (the history's).
class UnsavedHistory {
public:
    using WrittenCalls = std::vector<std::pair<CallHistoryEntry*, uint64_t>>;
    using WrittenMessages = std::vector<std::pair<MessageHistoryEntry*, uint64_t>>;

    void AddCall(CallHistoryEntry* entry) { calls_.push_back(entry); }
    void AddMessage(MessageHistoryEntry* entry) { messages_.push_back(entry); }
    const std::vector<CallHistoryEntry*>& Calls() const { return calls_; }
    const std::vector<MessageHistoryEntry*>& Messages() const { return messages_; }
    size_t Count() const { return calls_.size() + messages_.size(); }

    // Leaves the calls that match, the messages given, every message.
    void ForgetCalls(const std::function<bool(const CallHistoryEntry&)>& match);
    void ForgetMessages(const std::unordered_set<const MessageHistoryEntry*>& entries);
    void ForgetMessages() { messages_.clear(); }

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

    // A job of calls for the writer: copies of the calls waiting, with their keys. False (and
    // nothing handed) while a job is out or when nothing waits.
    bool StartCallsJob(std::vector<CallHistoryEntry>& copies, std::vector<uint64_t>& keys);
    // The job came back: the calls still listed, with the ids of the rows written for them
    // (writtenAt: the places among the job's copies). The job is over.
    WrittenCalls EndCallsJob(const std::vector<uint64_t>& keys,
                             const std::vector<std::pair<size_t, uint64_t>>& writtenAt);
    bool CallsJobOut() const { return callsJobOut_; }
    // The largest id of a calls row the writer has written.
    uint64_t LargestWrittenCall() const { return largestWrittenCall_; }

private:
    std::vector<CallHistoryEntry*> calls_;
    std::vector<MessageHistoryEntry*> messages_;
    // The calls whose rows the writer is writing, by the key their job knows them by.
    std::unordered_map<uint64_t, CallHistoryEntry*> callsUnderWay_;
    uint64_t nextWriteKey_ = 1;
    bool callsJobOut_ = false;
    uint64_t largestWrittenCall_ = 0;
};
