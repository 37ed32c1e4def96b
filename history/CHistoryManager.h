#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "history/CallHistoryEntry.h"
#include "history/CallHistoryRecord.h"
#include "history/HistoryListeners.h"
#include "history/HistoryLists.h"
#include "history/HistoryRowEdits.h"
#include "history/HistoryRows.h"
#include "history/MessageHistoryEntry.h"
#include "history/MessageRecord.h"
#include "history/RecentCallKeys.h"
#include "history/UnsavedHistory.h"
#include "history/UnsavedTally.h"
#include "platform/Message.h"

enum class FileFate;
class HistoryWriter;
class MessageLoop;
class MessageTarget;
class HistoryHome;
class SQLiteDatabase;
template <class Entry>
struct RowsWrite;

// The call and instant-message history of the signed-in profile, in memory and in history.db
// (tables calls, messages, historycfg). Without an open history.db everything stays in memory.
// A database failure ends the operation and leaves memory as it was; a row that could not be
// written stays unsaved and is written at the next save, in the order the entries came. Saving
// that fails is logged and told once (through the save-failure sink) until a save has written
// everything again. The operations that write answer whether the table now holds what they were
// asked to store.
//
// Ids come from the table: a stored call or message has the id of its row, which status updates
// and deletions address. Until its row is written a new entry holds an id that no row and no
// other entry has (the one its caller proposed when that is free), given from the largest row id
// the store knows (read with the stored history, then learnt from each write) without asking the
// file (HistoryIdGiver).
//
// The parts: HistoryLists keeps the entries as the views show them, sorted and merged;
// UnsavedHistory the entries whose rows are not committed and which of them the writer has under
// way; HistoryRows reads and writes the rows; HistoryRowEdits makes the changes to written rows
// (clears a piece at a time, delivery reports, deletions, sort columns); HistoryListeners tells
// the views and the sinks of saving. This class joins them to the file, the retries and the
// writer; what it asks of the profile that owns it is HistoryHome.
//
// What arrives together is taken together: a burst is written in one transaction and placed
// among the sorted entries without sorting them all again. The lists follow arrival, whatever
// time the exchange stamped a call or message with (HistoryLists). What the exchange sends again
// is taken once: a call record with the GUID, parties, start, duration and type of one held, an
// arriving message with the number, sender and text of one stored. The calls taken recently are
// known in memory (RecentCallKeys), so that a repeat never joins the lists; an older one is found
// in history.db, through an index, when its row would be written, and leaves the lists then. An
// arriving message is written before it is listed, so the file alone decides; this holds across
// restarts, and costs one index look-up per arrival on the writer's thread. While the console runs
// the call list keeps at most kListLimit calls (the oldest written ones go first); clearing a table
// runs a piece at a time and gives the freed space back to the file system.
//
// The GUI thread never waits for history.db: a statement that finds the file locked by another
// process fails within kLockWaitMs, and what it could not do is tried again by a timer every
// kRetryInterval (StartRetries) until it is done: opening the file when it was locked at
// start-up, reading the stored history (merged with what came meanwhile, and told to the load
// listeners), and writing the rows that wait in memory. Once the retries run, the rows of calls
// and of the operator's messages, the clears, delivery reports and deletions of messages are
// written by a HistoryWriter on a thread of its own, so that neither a lock nor a disk slow to
// confirm its writes holds the GUI thread; an entry is unsaved until its row's commit has come
// back. Arriving messages are written by the writer too and join the lists only once committed,
// for the exchange is told whether each was. The exit waits for the writer; without one, its
// last save waits for a lock at most kExitLockWaitMs.
//
// GUI thread only. The history views read the sort directions from the store.
class CHistoryManager {
public:
    using CallList = HistoryLists::CallList;
    using CallRefs = HistoryLists::CallRefs;
    using MessageList = HistoryLists::MessageList;
    using MessageRefs = HistoryLists::MessageRefs;
    using CallFilter = HistoryLists::CallFilter;
    using MessageView = HistoryLists::MessageView;
    using enum HistoryLists::CallFilter;
    using enum HistoryLists::MessageView;

    // The newest rows read at start-up.
    static constexpr int kLoadLimit = 500;
    static constexpr size_t kListLimit = HistoryLists::kListLimit;
    // The id AddArrivedMessages (and AddMessages) tells for a message that history.db holds
    // already: the exchange sent it again. It is taken, and neither listed nor told again.
    static constexpr uint64_t kRepeatedMessage = ~uint64_t{0};
    // Told the reason SQLite gave when saving starts to fail.
    using SaveFailureSink = HistoryListeners::SaveFailureSink;
    // How soon what failed is tried again; how long a statement of the GUI thread waits for a
    // lock (the writer's short transactions are waited out, another process's lock is not); how
    // long the exit's save waits for a lock.
    static constexpr std::chrono::milliseconds kRetryInterval{2000};
    static constexpr int kLockWaitMs = 100;
    static constexpr int kExitLockWaitMs = 3000;

    // home: the profile that owns the store (none: everything stays in memory).
    explicit CHistoryManager(HistoryHome* home);
    virtual ~CHistoryManager();
    CHistoryManager(const CHistoryManager&) = delete;
    CHistoryManager& operator=(const CHistoryManager&) = delete;

    // The newest calls that pass the load checks; 1 when history.db is open, else 0. A load that
    // could not read the table (or found no file) is done again by the retries.
    int LoadCalls();
    // The newest messages that pass the load checks; 1 when history.db is open, else 0.
    int LoadMessages();
    // From now on what failed is tried again by a timer of loop's (the clock of the loop drives
    // it). The loop outlives the store.
    void StartRetries(MessageLoop& loop);
    // How long the writer's statements wait for another process's lock before what they could
    // not do is left to the retries (HistoryWriter::kLockWait unless changed); before
    // StartRetries.
    void SetWriterLockWait(std::chrono::milliseconds wait);
    // One round of the retries: opens history.db when it is not open, reads what was not read,
    // writes what waits. True when nothing is left to try.
    bool Retry();
    // Whether the stored history has been read (the retries read it once the file can be read).
    bool IsLoaded() const { return callsLoaded_ && messagesLoaded_; }
    // Told on the GUI thread whenever rows read later than start-up joined the lists, calls left
    // the list once the writer's commits made room, or listed messages took their rows' ids
    // other than the ones they were listed with; the views refill. The id removes the
    // listener again.
    int AddLoadListener(std::function<void()> listener);
    void RemoveLoadListener(int id);
    // Waits until the writer has done everything given to it and takes the outcomes (the exit,
    // and tests that look at the file).
    void FinishWrites();
    // The exit's save: the unsaved calls and messages and the sort columns, waiting for another
    // process's lock at most kExitLockWaitMs in all; the retries end. True when every entry has
    // its row.
    bool SaveAtExit();
    // Writes the unsaved entries; with rewrite, replaces the table's rows by every entry. True
    // when every entry has its row.
    bool SaveCalls(int rewrite);
    bool SaveMessages(int rewrite);
    // The two sort columns into historycfg.
    bool SaveHistorySettings();
    // The exit begins: what is left to write (the unsaved calls, the sort columns, the rest of a
    // clear, in as few commits as it takes) goes to the writer, which the exit then waits for
    // from its timer (WritesPending) before SaveAtExit.
    void BeginExit();
    // The writer has jobs queued or under way; what it has done is applied first.
    bool WritesPending();
    // Waits, until bound at most, for the writer to have an outcome to apply or nothing to do;
    // applies nothing (WritesPending does). False when the bound came first.
    bool WaitForWriter(std::chrono::steady_clock::time_point bound);

    // The largest id of a stored or listed call or message: a new one is given a larger id.
    uint64_t LastCallId() const;
    uint64_t LastMessageId() const;

    // Keep a copy (its texts made valid UTF-8), write it and answer the id it has now: its row's id
    // once written. A call the history took recently (the exchange sent its record again) is not
    // kept: its id is 0. A message history.db holds already is not kept: kRepeatedMessage.
    int64_t AddCall(const CallHistoryRecord& record);
    uint64_t AddMessage(const MessageRecord& record);
    // The same for many at once, written in one transaction in the order given and placed among
    // the sorted entries; their ids in the order given (0 for a call taken before).
    std::vector<int64_t> AddCalls(std::vector<CallHistoryRecord> records);
    std::vector<uint64_t> AddMessages(std::vector<MessageRecord> records);
    // Arriving messages, committed where the GUI thread does not wait: by the writer once the
    // retries run, else at once as AddMessages does. Only what was committed joins the lists,
    // with its row's id; done is told (on this thread) each message's id in the order given, 0
    // for one that was not committed and is not kept, kRepeatedMessage for one stored before (the
    // same exchange's number, sender and text). Run by the exit's FinishWrites at the latest, or
    // never when the store goes first.
    using MessagesCommitted = std::function<void(const std::vector<uint64_t>& ids)>;
    void AddArrivedMessages(std::vector<MessageRecord> records, MessagesCommitted done);
    // Removes the calls of the current filter, with tableFlag also their rows (those the table
    // holds when the clear begins): by the writer a piece at a time once the retries run, what
    // arrives meanwhile going between the pieces; a lock of another process delays the rest to
    // the retries, and a clear that fails otherwise is told through the save-failure sink.
    // Without the writer the rows go at once. False when the rows were to go and stay.
    bool ClearCalls(int tableFlag);
    // Removes every message, and their rows as ClearCalls removes calls.
    bool ClearMessageHistory();
    // A clear of the history's rows has not ended yet.
    bool IsClearing() const { return edits_.Clearing(); }
    void SetCallFilter(int filter);
    void SetMessageView(int view) { lists_.SetMessageView(view); }
    // The conversations (first message of each other party) with the flag, else every message.
    MessageRefs GetMessageList(int conversations) const;
    // 1 with a copy of the first message with that id, else 0.
    int FindMessage(uint64_t id, MessageRecord& record) const;
    // The delivery report of a sent message; 1 when the message was found (and, in the party
    // view, also among the party's messages), else 0.
    int UpdateMessageStatus(uint64_t requestId, int delivered, int errorCode);
    void FilterMessagesByParty();
    // false when the message's row stays in the table (with the writer, it goes later; a failure
    // there is logged).
    bool DeleteMessage(uint64_t id);
    void ClearMessages();
    // Empties the lists at exit: a clear of the calls table still running is finished first, the
    // tables stay otherwise. Entries still unsaved are dropped and counted (DroppedUnsaved).
    void ClearAll();
    void SortCalls(int column, int direction);
    void SortMessages(int column, int direction);

    // The messenger's conversation: the party address or short number it shows.
    void SetSelectedParty(const std::string& party) { lists_.SetSelectedParty(party); }
    const std::string& GetSelectedParty() const { return lists_.SelectedParty(); }

    const CallList& GetCalls() const { return lists_.Calls(); }
    const CallRefs& GetFilteredCalls() const { return lists_.FilteredCalls(); }
    const MessageList& GetMessages() const { return lists_.Messages(); }
    const MessageList& GetPartyMessages() const { return lists_.PartyMessages(); }
    const MessageRefs& GetConversations() const { return lists_.Conversations(); }
    int GetCallFilter() const { return lists_.CallFilterNow(); }
    int GetMessageView() const { return lists_.MessageViewNow(); }
    int GetCallSortColumn() const { return lists_.CallSortColumn(); }
    int GetMessageSortColumn() const { return lists_.MessageSortColumn(); }
    // 0 descending (newest first by time), anything else ascending.
    int GetCallSortDirection() const { return lists_.CallSortDirection(); }
    int GetMessageSortDirection() const { return lists_.MessageSortDirection(); }
    // The calls and messages whose rows are not written yet.
    size_t UnsavedCalls() const { return unsaved_.Calls().size(); }
    size_t UnsavedMessages() const { return unsaved_.Messages().size(); }
    size_t UnsavedCount() const { return unsaved_.Count(); }
    // The same for another thread, kept current by the writer as it commits (and published here
    // as the lists change during the exit's saves).
    std::shared_ptr<const UnsavedTally> Tally() const { return tally_; }
    void PublishUnsaved() { tally_->Publish(UnsavedCalls(), UnsavedMessages()); }
    // The path of history.db; empty while it is not open.
    std::string HistoryFile() const;
    // Where history.db belongs (the profile's folder), open or not.
    std::string HistoryPlace() const;
    // Why history.db could not be opened (what its opening at start-up met); empty while it is
    // open, and while it waits for another process's lock to go.
    std::string WhyNotOpen() const;
    // The unsaved entries ClearAll dropped: history that never reached history.db.
    size_t DroppedUnsaved() const { return droppedUnsaved_; }
    // Told once when saving starts to fail, again only after a save has written everything.
    void SetSaveFailureSink(SaveFailureSink sink);
    // Told when a save has written everything after saving failed: what was told is over.
    void SetSavedAgainSink(std::function<void()> sink);
    // Arrived messages that were committed but whose answer never reached the exchange (the link
    // they came on had ended): kept in history.db beside the rows (historycfg), so that the
    // exchange's next sending of one, after the next start too, is answered and not stored
    // again. By key; read with the stored messages.
    using UnansweredArrivals = std::map<uint64_t, std::string>;
    const UnansweredArrivals& Unanswered() const { return unanswered_; }
    // Keeps one (what: the message as the exchange sent it, as its answers know it); its key, or
    // 0 when there is no file to keep it in.
    uint64_t KeepUnanswered(const std::string& what);
    void DropUnanswered(uint64_t key);

    // The operator heard at the start why history.db could not be opened (WhyNotOpen): the first
    // save that fails for it is not told again.
    void NotOpenTold() { listeners_.Told(); }
    // The latest time of any message loaded or added in this run (0 before the first).
    int64_t LatestMessageTime() const { return latestMessageTime_; }

    // Tabs become four blanks, except a tab right before a line break, which stays.
    static std::string FixBodyTabs(std::string body) {
        return HistoryRows::FixBodyTabs(std::move(body));
    }

protected:
    // The load's reading part, with the number of newest rows to read; false when the table
    // could not be read to its end. With keepHeld the entries in memory stay (a load after
    // start-up), else the calls of the filter and every message go first.
    bool ReadCalls(int limit, bool keepHeld = false);
    bool ReadMessages(int limit, bool keepHeld = false);
    // The lists themselves, for measuring whole-table saves and loads.
    CallList& MutableCalls() { return lists_.Calls(); }
    MessageList& MutableMessages() { return lists_.Messages(); }

private:
    // Posted to the retry target: the file went, and is followed outside the writer's outcome.
    static constexpr MessageCode kFollowFile = WM_APP + 0x3F2;

    SQLiteDatabase* HistoryDb() const;
    bool IsOwnAddress(const std::string& address) const;
    // Why a save found history.db not open: another process's lock, or no file.
    std::string WhyNotSaved() const;
    // The operator's own phone and SIP user, from the live connection settings.
    void ReadOwnAddresses();
    // AddMessages; with stored, also whether each message's row was committed at once, and then
    // a message that was not is not kept either (its id is 0): the exchange hears that it was
    // not taken and sends it again.
    std::vector<uint64_t> AddMessagesNow(std::vector<MessageRecord> records,
                                         std::vector<bool>* stored);
    // SaveCalls (SaveMessages) without the writer, or with rewrite; the entries the file held
    // already are not written and go to repeated (the caller drops them from the lists).
    bool SaveCallsNow(int rewrite, std::vector<CallHistoryEntry*>& repeated);
    bool SaveMessagesNow(int rewrite, std::vector<MessageHistoryEntry*>& repeated);
    // Calls found in history.db when their rows were to be written: a record the exchange sent
    // again after the recent ones were forgotten. They leave the lists, and the views refill.
    void DropRepeatedCalls(const std::vector<CallHistoryEntry*>& entries);
    // Removes the calls of the current filter from the lists and from what waits for its row.
    void RemoveFilteredCalls();
    // After a save: logs and tells a save that left rows unwritten, or that all are written again;
    // refused: arriving messages that were not committed and are not kept.
    void NoteSave(const std::string& failure, size_t refused = 0);
    // The messages a writer's job committed join the lists with their rows' ids.
    void TakeArrivedRows(std::vector<std::unique_ptr<MessageHistoryEntry>> rows);
    // Gives a listed message (and its party view copy) another id.
    void MoveMessageId(MessageRecord& record, uint64_t id);
    // After rows were read later: an entry still unsaved whose id a read row may have gets one
    // past the largest.
    void MoveUnsavedIdsAbove(uint64_t largestRow);
    // Removes the received messages that were not committed, from every list.
    void ForgetMessages(const std::vector<MessageHistoryEntry*>& entries);
    // Starts the retry timer when something is left to try.
    void ArmRetry();
    // Why the writer was given no file to write: the cause its opening met; empty when the file
    // went and a new one follows it (not a failure to tell).
    std::string WhyWriterHasNoFile() const;
    // What became of the file history.db's connections opened (the writer's finding first).
    FileFate FateOfItsFile() const;
    // A history.db deleted or replaced while the console runs is followed by a new one (the
    // profile makes it, and moves aside a file that took its place): what the lists hold is
    // written into it, and the operator told. True when the file had gone; the new one is made
    // once the writer's jobs still out have ended (they are given no file), without waiting for
    // them here.
    bool FollowItsFile();
    // The same from the loop, outside the writer's outcome being applied now.
    void FollowItsFileSoon();
    // Follows the file if it went and the writer is idle; true while the following waits for
    // the writer's jobs.
    bool FollowingItsFile();
    // Another writer changed history.db (an older copy written over it, rows deleted): the
    // listed entries whose rows it lost are written into it again, and the operator told. The
    // writer's jobs have ended.
    void FollowChangesElsewhere();
    // The messages that arrived while the file was followed go into it.
    void AddArrivalsHeld();
    // A load at start-up: loaded tells whether read read its table to the end; what was not is
    // left to the retries. 1 when history.db is open, else 0.
    int LoadWith(bool& loaded, const std::function<bool()>& read);
    // Makes the writer once the file is open and the retries can hear from it.
    void StartWriter();
    // Hands the unsaved calls (messages) to the writer, one job at a time, the next once a job's
    // commit came back; before the stored ones were read only with evenUnread (the exit).
    void WriteCallsLater(bool evenUnread = false);
    void WriteMessagesLater(bool evenUnread = false);
    template <class Entry>
    void WriteLater(bool evenUnread = false);
    // A job's commit came back: the entries take their rows, and what was sent again leaves.
    void TakeRowsJob(const RowsWrite<CallHistoryEntry>& job);
    void TakeRowsJob(const RowsWrite<MessageHistoryEntry>& job);
    // The unanswered arrivals kept in the file, joined to those held.
    void ReadUnanswered(SQLiteDatabase& db);
    // The largest id of a calls row known here: the table's when it was read, and the largest
    // written since.
    uint64_t LargestCallRow() const;

    HistoryHome* home_;
    HistoryLists lists_;
    UnsavedHistory unsaved_;
    std::shared_ptr<UnsavedTally> tally_ = std::make_shared<UnsavedTally>();
    std::string ownPhone_;
    std::string ownUser_;
    size_t droppedUnsaved_ = 0;
    int64_t latestMessageTime_ = 0;
    bool callsLoaded_ = false;
    bool messagesLoaded_ = false;
    std::unique_ptr<MessageTarget> retryTimer_;
    bool retryArmed_ = false;
    // The views and the sinks of saving, and what they were told.
    HistoryListeners listeners_;
    // A new history.db is being made and filled: its saves do not look for it again.
    bool renewingFile_ = false;
    // The file went while the writer still had jobs: the new one follows their end.
    bool followWhenIdle_ = false;
    // Arriving messages that came while the file was followed, stored in the new one.
    struct HeldArrivals {
        std::vector<MessageRecord> records;
        MessagesCommitted done;
    };
    std::vector<HeldArrivals> arrivalsAfterRenewal_;
    // The exit has handed the sort columns to the writer.
    bool exitSettingsQueued_ = false;
    // The largest row ids known, so that new entries are numbered without asking the file.
    uint64_t largestCallRow_ = 0;
    uint64_t largestMessageRow_ = 0;
    std::chrono::milliseconds writerLockWait_;
    UnansweredArrivals unanswered_;
    std::mt19937_64 keyNumbers_{std::random_device{}()};
    // The rows of arriving messages the writer has (or will have) written, until they join the
    // lists.
    std::vector<std::shared_ptr<const HistoryRowEdits::WrittenRows>> arrivalsUnderWay_;
    // The clears, delivery reports, deletions and sort columns.
    HistoryRowEdits edits_;
    // The calls taken recently, by what makes a record sent again the same call.
    RecentCallKeys recentCalls_;
    // Last: it ends (and its thread with it) before anything its outcomes would touch.
    std::unique_ptr<HistoryWriter> writer_;
};
