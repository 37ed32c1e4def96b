#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "history/CallHistoryEntry.h"
#include "history/MessageHistoryEntry.h"

// The history as the views show it: the calls and messages in memory, kept sorted by the
// operator's column and direction, the calls of the current filter, the messages of the
// selected party and the conversations. By time (the column the lists start with) both are
// listed in the order they came, whatever the exchange's stamps say: the calls by their arrival,
// the messages by their ids, which grow as they come. What arrives later is merged among the sorted
// entries rather than sorted with them again, so that a burst placed into a long list costs the
// list's length. Whether an entry's row is written is the record's own mark (unsaved); the lists
// never touch the file.
//
// One owner thread (the history's).
class HistoryLists {
public:
    using CallList = std::vector<std::unique_ptr<CallHistoryEntry>>;
    using CallRefs = std::vector<CallHistoryEntry*>;
    using MessageList = std::vector<std::unique_ptr<MessageHistoryEntry>>;
    using MessageRefs = std::vector<MessageHistoryEntry*>;

    // Call filters: all calls; types 4 and 5; types 1 and 2; type 3.
    enum CallFilter : int {
        kAllCallTypes = 6,
        kCallTypes4And5 = 0,
        kCallTypes1And2 = 1,
        kCallType3 = 2
    };
    // Message views: all messages; the messages of the selected party.
    enum MessageView : int { kAllMessages = 6, kPartyMessages = 5 };
    // The most calls the list keeps while the console runs.
    static constexpr size_t kListLimit = 5000;
    // Calls that came in this run stand after every stored one, whose arrival is its row's id
    // (the rows take their ids in the order the calls came).
    static constexpr uint64_t kRunArrivals = uint64_t{1} << 63;

    static bool InCallFilter(int filter, int callType);
    // The party of a message other than the operator.
    static const std::string& OtherParty(const MessageRecord& record);

    const CallList& Calls() const { return calls_; }
    CallList& Calls() { return calls_; }
    const MessageList& Messages() const { return messages_; }
    MessageList& Messages() { return messages_; }
    const CallRefs& FilteredCalls() const { return filteredCalls_; }
    const MessageList& PartyMessages() const { return partyMessages_; }
    MessageList& PartyMessages() { return partyMessages_; }
    const MessageRefs& Conversations() const { return conversations_; }

    int CallFilterNow() const { return callFilter_; }
    int MessageViewNow() const { return messageView_; }
    void SetMessageView(int view) { messageView_ = view; }
    const std::string& SelectedParty() const { return selectedParty_; }
    void SetSelectedParty(const std::string& party) { selectedParty_ = party; }
    int CallSortColumn() const { return callSortColumn_; }
    int MessageSortColumn() const { return messageSortColumn_; }
    int CallSortDirection() const { return callSortDirection_; }
    int MessageSortDirection() const { return messageSortDirection_; }

    // The calls of the filter (all calls: the whole list).
    void SetCallFilter(int filter);
    // Removes the calls of the current filter from the lists.
    void RemoveFilteredCalls();
    void FilterMessagesByParty();
    void SortCalls(int column, int direction);
    void SortMessages(int column, int direction);
    // The place in the order of arrival of a call that comes now.
    uint64_t NextArrival() { return kRunArrivals + ++arrivals_; }
    // Sorts the entries from first on and merges them among those before, which are in order.
    void PlaceCalls(size_t first);
    void PlaceMessages(size_t first);
    // Sorts the party view's copies again after some joined them.
    void PlacePartyMessages();
    // Drops the oldest written calls beyond kListLimit; whether any went.
    bool TrimCalls();
    // A new message at the end of the list (its copy in the party view when it is the party's);
    // whether the party view grew. Placed by PlaceMessages.
    bool AppendMessage(std::unique_ptr<MessageHistoryEntry> entry);
    // Gives a listed message another id; its party view copy follows. Whether the id changed.
    bool MoveMessageId(MessageRecord& record, uint64_t id);
    // Removes these calls (messages) from every list.
    void ForgetCalls(const std::unordered_set<const CallHistoryEntry*>& entries);
    void ForgetMessages(const std::unordered_set<const MessageHistoryEntry*>& entries);
    // Removes the first message with the id (and its party view copy); the entry removed, which
    // lives until the returned owner goes, or null.
    std::unique_ptr<MessageHistoryEntry> RemoveMessage(uint64_t id);
    void ClearMessages();
    // The largest id of a listed call or message.
    uint64_t LargestCallId() const;
    uint64_t LargestMessageId() const;

private:
    void RebuildConversations();

    CallList calls_;
    MessageList messages_;
    CallRefs filteredCalls_;
    MessageList partyMessages_;
    MessageRefs conversations_;
    int callFilter_ = kAllCallTypes;
    int messageView_ = kAllMessages;
    int callSortColumn_ = 2;
    int messageSortColumn_ = 2;
    int callSortDirection_ = 0;
    int messageSortDirection_ = 0;
    std::string selectedParty_;
    uint64_t arrivals_ = 0;
};
