/*
 * Checks the plain rules behind the call history, voice-mail and contacts panes. Call detail
 * records are classified against a fixed own identity, and the history is filtered and cleared in
 * memory. Received voice-mail lists are diffed into ordered rows, waiting-message counts are
 * summed, and contacts pane kinds are mapped to sources and to a starting kind. Small builders
 * (Own, Cdr, Info, Mwi) produce the inputs, and most checks walk a table under SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "callcontrol/CdrEvent.h"
#include "contacts/CContactStore.h"
#include "history/CHistoryManager.h"
#include "lists/CallHistoryRows.h"
#include "lists/VoiceMailRows.h"
#include "panes/CdrCallRecord.h"
#include "panes/ContactsPaneRules.h"
#include "panes/ReceivedVoiceMail.h"
#include "profile/HudConfig.h"
#include "profile/WinLayout.h"

namespace {

// The own identity every record is judged against: phone 100, user 100@pbx, display name Me, full
// name "Me" 100.
HudConfig Own() {
    HudConfig own;
    own.queueSipPhone = "100";
    own.queueSipUser = "100@pbx";
    own.ownDisplayName = "Me";
    own.ownFullName = "\"Me\" 100";
    return own;
}

CdrEvent Cdr(const std::string& from, const std::string& to, int kind,
             const std::string& details = "") {
    CdrEvent cdr;
    cdr.From = from;
    cdr.To = to;
    cdr.kind = static_cast<int16_t>(kind);
    cdr.Details = details;
    // Every record shares the same start time and 65-second duration, which the kept rows check.
    cdr.StartTime = 1700000000;
    cdr.Duration = 65;
    return cdr;
}

// In the kept rows, outgoing records need From to match the own full-name text. Their type is 2
// for kind 1 and 1 otherwise. Incoming types are 4 for kind 1, 5 when the details say "Started
// VMS", 3 for kind 2, and 2 for any other kind. Records are dropped when neither or both parties
// are the own phone, when they were forwarded or transferred, or when a party is blank. They are
// also dropped when the parties differ only in case.
TEST(CdrCallRecord, ClassificationOfCallDetailRecords) {
    struct Row {
        const char* name;
        CdrEvent cdr;
        bool kept;
        int direction;
        int type;
    };
    const Row rows[] = {
        {"outgoing answered", Cdr("\"Me\" 100", "\"Bob\" 202@pbx", 1), true, 1, 2},
        {"outgoing other kind", Cdr("\"Me\" 100", "202@pbx", 0), true, 1, 1},
        {"incoming answered", Cdr("\"Bob\" 202@pbx", "100", 1), true, 0, 4},
        {"incoming to voice mail", Cdr("202@pbx", "100", 1, "Started VMS"), true, 0, 5},
        {"missed", Cdr("202@pbx", "100@PBX", 2), true, 0, 3},
        {"incoming other kind", Cdr("202@pbx", "100", 7), true, 0, 2},
        // The own party written another way than the own-party text: counted as incoming.
        {"own party spelled apart", Cdr("100", "202@pbx", 1), true, 0, 4},
        {"parties differ in case only", Cdr("Bob@PBX", "bob@pbx", 1), false, 0, 0},
        {"neither is the own phone", Cdr("201@pbx", "202@pbx", 1), false, 0, 0},
        {"both are the own phone", Cdr("100", "100@pbx", 1), false, 0, 0},
        {"forwarded", Cdr("202@pbx", "100", 1, "call forwarded"), false, 0, 0},
        {"transferred", Cdr("202@pbx", "100", 1, "call transferred"), false, 0, 0},
        {"empty party", Cdr("  ", "100", 1), false, 0, 0},
    };
    const HudConfig own = Own();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CallHistoryRecord record;
        ASSERT_EQ(row.kept, MakeCallHistoryRecord(row.cdr, own, record));
        if (!row.kept) {
            continue;
        }
        EXPECT_EQ(row.direction, record.direction);
        EXPECT_EQ(row.type, record.callType);
        EXPECT_EQ(1700000000, record.startTime);
        EXPECT_EQ(65, record.duration);
        EXPECT_EQ(1, record.unsaved);
    }

    // Trimmed parties, split with their names' character references decoded.
    CallHistoryRecord record;
    // Parties are trimmed before splitting. "Jos&eacute;" decodes to UTF-8 "José", the caller's
    // user part is "202" without its host, and the callee's address loses its trailing blank.
    ASSERT_TRUE(MakeCallHistoryRecord(Cdr(" \"Jos&eacute;\" 202@pbx ", "100 ", 1), own, record));
    EXPECT_EQ("Jos\xC3\xA9", record.caller.name);
    EXPECT_EQ("202", record.caller.userPart);
    EXPECT_EQ("100", record.callee.address);
}

// The manager is built with nullptr and used in memory only. Ids run 1 to 4 in the order records
// are added, and the record with no own party takes none. The trailing comments give each added
// record's expected call type.
TEST(CdrCallRecord, FiltersAndClearingWithAnInMemoryHistory) {
    CHistoryManager history(nullptr);
    const HudConfig own = Own();
    ASSERT_TRUE(AddCdrToHistory(Cdr("\"Me\" 100", "202@pbx", 1), own, history));  // 2
    ASSERT_TRUE(AddCdrToHistory(Cdr("202@pbx", "100", 2), own, history));         // 3
    ASSERT_TRUE(AddCdrToHistory(Cdr("203@pbx", "100", 1), own, history));         // 4
    ASSERT_TRUE(AddCdrToHistory(Cdr("204@pbx", "100", 2), own, history));         // 3
    EXPECT_FALSE(AddCdrToHistory(Cdr("201@pbx", "202@pbx", 1), own, history));
    EXPECT_EQ(4u, CallRowsOf(history).size());
    std::vector<int64_t> ids;
    for (const auto& entry : history.GetCalls()) {
        ids.push_back(entry->record.id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 4}), ids);

    struct Row {
        int view;
        size_t shown;
    };
    // Each view shows its own count of the four records; view 6 shows all of them.
    for (const Row& row : {Row{0, 1}, Row{1, 1}, Row{2, 2}, Row{6, 4}}) {
        SCOPED_TRACE(row.view);
        history.SetCallFilter(row.view);
        EXPECT_EQ(row.shown, CallRowsOf(history).size());
    }

    // Clearing the missed calls while all are shown: the view is the (empty) missed view.
    ClearCallHistory(history, CHistoryManager::kCallType3);
    EXPECT_EQ(CHistoryManager::kCallType3, history.GetCallFilter());
    EXPECT_TRUE(CallRowsOf(history).empty());
    history.SetCallFilter(CHistoryManager::kAllCallTypes);
    EXPECT_EQ(2u, CallRowsOf(history).size());
    ClearCallHistory(history, CHistoryManager::kAllCallTypes);
    EXPECT_TRUE(history.GetCalls().empty());
}

// The owner carries an &amp; entity so that decoding can be checked on the rows.
VoiceMailInfo Info(int32_t id, uint32_t state, int64_t start) {
    VoiceMailInfo info;
    info.msgId = id;
    info.state = state;
    info.startTime = start;
    info.type = 1;
    info.owner = "\"Ann &amp; Co\" 101@pbx";
    return info;
}

// Ids are listed in row order, which is the order the pane shows them in.
std::vector<int64_t> RowIds(const VoiceMailRows& rows) {
    std::vector<int64_t> ids;
    for (const auto& row : rows.Get()) {
        ids.push_back(row->message.id);
    }
    return ids;
}

TEST(ReceivedVoiceMail, TheListDiff) {
    ReceivedVoiceMail received;
    VoiceMailRows rows;
    // Rows are ordered by start time, newest first: starts 100, 300 and 200 give ids 2, 3, 1.
    // Apply returns true only when the rows or the copy changed.
    EXPECT_TRUE(received.Apply({Info(1, 0, 100), Info(2, 0, 300), Info(3, 1, 200)}, rows));
    EXPECT_EQ((std::vector<int64_t>{2, 3, 1}), RowIds(rows));
    EXPECT_EQ("Ann & Co", rows.Find(1)->message.caller.name);
    EXPECT_EQ("101", rows.Find(1)->message.caller.userPart);

    // A repeat changes nothing; an id listed with other fields is what the exchange says now.
    EXPECT_FALSE(received.Apply({Info(1, 0, 100), Info(2, 0, 300), Info(3, 1, 200)}, rows));
    VoiceMailInfo longer = Info(1, 0, 100);
    longer.duration = 99;
    EXPECT_TRUE(received.Apply({longer, Info(2, 0, 300), Info(3, 1, 200)}, rows));
    EXPECT_EQ(99, rows.Find(1)->message.duration);

    // A state change reaches the row.
    EXPECT_TRUE(received.Apply({Info(1, 1, 100), Info(2, 0, 300), Info(3, 1, 200)}, rows));
    EXPECT_EQ(1, rows.Find(1)->message.state);

    // One message missing: exactly that row goes, with its download mark.
    ASSERT_TRUE(rows.BeginDownload(3));
    // Removing the row that was being downloaded also clears the download mark.
    EXPECT_TRUE(received.Apply({Info(1, 1, 100), Info(2, 0, 300)}, rows));
    EXPECT_EQ((std::vector<int64_t>{2, 1}), RowIds(rows));
    EXPECT_EQ(2u, received.Messages().size());
    EXPECT_FALSE(rows.Downloading());

    // One replaced by a new one: the new one comes, the one no longer listed goes.
    EXPECT_TRUE(received.Apply({Info(1, 1, 100), Info(4, 0, 400)}, rows));
    EXPECT_EQ((std::vector<int64_t>{4, 1}), RowIds(rows));
    // The same messages listed in another order count as no change, because row order comes from
    // start time, not list position.
    EXPECT_FALSE(received.Apply({Info(4, 0, 400), Info(1, 1, 100)}, rows));

    EXPECT_TRUE(received.Clear(rows));
    EXPECT_TRUE(rows.Get().empty());
    EXPECT_FALSE(received.Clear(rows));
}

// An id names one message: of a list that names an id twice the first counts, in the copy as in
// the rows, and the same list again changes nothing.
TEST(ReceivedVoiceMail, AListThatNamesAnIdTwiceCountsItsFirst) {
    ReceivedVoiceMail received;
    VoiceMailRows rows;
    const VoiceMailInfoList twice = {Info(1, 0, 100), Info(2, 0, 300), Info(1, 1, 200)};
    // Info(1, 0, 100) comes first, so it wins over Info(1, 1, 200). The row keeps state 0 and
    // start 100, and the copy holds two messages.
    EXPECT_TRUE(received.Apply(twice, rows));
    EXPECT_EQ((std::vector<int64_t>{2, 1}), RowIds(rows));
    EXPECT_EQ(0, rows.Find(1)->message.state);
    EXPECT_EQ(100, rows.Find(1)->message.startTime);
    ASSERT_EQ(2u, received.Messages().size());
    EXPECT_EQ(0, received.Messages()[0].state);

    EXPECT_FALSE(received.Apply(twice, rows));
    EXPECT_EQ(0, rows.Find(1)->message.state);

    // Named once, with a new state: the state is taken.
    EXPECT_TRUE(received.Apply({Info(2, 0, 300), Info(1, 1, 100)}, rows));
    EXPECT_EQ(1, rows.Find(1)->message.state);
    EXPECT_FALSE(received.Apply({Info(2, 0, 300), Info(1, 1, 100)}, rows));
}

// Large lists, new, repeated, changed, shrunk and grown, leave the copy and the rows as listed.
// (What a list of 10,000 messages costs the window is bench_bulk's to measure.)
TEST(ReceivedVoiceMail, LargeListsLeaveTheRowsAsListed) {
    // Start times of (id * 7919) % 4000 scramble the order and repeat values, so sorting and ties
    // are exercised on every step.
    constexpr int kMessages = 3000;
    const auto listed = [](int from, int to, uint32_t state) {
        VoiceMailInfoList list;
        for (int id = from; id < to; ++id) {
            list.push_back(Info(id, state, (id * 7919) % 4000));
        }
        return list;
    };
    VoiceMailInfoList everyOther;
    // Taken from the state-1 list, so against the previous "every one heard" step the only change
    // is removal.
    for (const VoiceMailInfo& info : listed(0, kMessages, 1)) {
        if (info.msgId % 2 == 0) {
            everyOther.push_back(info);
        }
    }
    VoiceMailInfoList more = everyOther;
    for (const VoiceMailInfo& info : listed(kMessages, kMessages + 1000, 0)) {
        more.push_back(info);
    }
    struct Row {
        const char* what;
        VoiceMailInfoList list;
        bool changes;
    };
    const Row rows[] = {
        {"all new", listed(0, kMessages, 0), true},
        {"the same again", listed(0, kMessages, 0), false},
        {"every one heard", listed(0, kMessages, 1), true},
        {"every other one gone", everyOther, true},
        {"a thousand more", more, true},
    };
    ReceivedVoiceMail received;
    VoiceMailRows mailRows;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.changes, received.Apply(row.list, mailRows));
        const size_t n = mailRows.Get().size();

        ASSERT_EQ(n, row.list.size());
        ASSERT_EQ(received.Messages().size(), row.list.size());
        std::map<int64_t, uint32_t> states;
        for (const VoiceMailInfo& info : row.list) {
            states[info.msgId] = info.state;
        }
        // Each row must be a listed id with its listed state, and start times must never increase.
        // Erasing each checked id makes a duplicate row fail the count check.
        for (size_t i = 0; i < n; ++i) {
            const VoiceMessage& message = mailRows.Get()[i]->message;
            ASSERT_EQ(states.count(message.id), 1u) << message.id;
            ASSERT_EQ(static_cast<uint32_t>(message.state), states[message.id]) << message.id;
            states.erase(message.id);
            if (i > 0) {
                ASSERT_GE(mailRows.Get()[i - 1]->message.startTime, message.startTime);
            }
        }
    }
}

// A mailbox of thousands replaced by a few: the copy and the rows keep no room for what went, and
// what went is handed back as it was shown (the caller read as the rows read it).
TEST(ReceivedVoiceMail, AShrunkMailboxKeepsNoRoomForWhatWent) {
    constexpr int kMessages = 20000;
    VoiceMailInfoList large;
    for (int id = 0; id < kMessages; ++id) {
        large.push_back(Info(id, 0, id));
    }
    ReceivedVoiceMail received;
    VoiceMailRows rows;
    ASSERT_TRUE(received.Apply(large, rows));
    VoiceMailRows::Rows dropped;
    // Of 20000 messages only id 3 stays and id 20000 is new, so 19999 rows come back through
    // dropped, with their caller names still decoded.
    ASSERT_TRUE(received.Apply({Info(kMessages, 0, 5), Info(3, 0, 3)}, rows, &dropped));
    EXPECT_EQ((std::vector<int64_t>{kMessages, 3}), RowIds(rows));
    // The capacity bounds show that both stores gave back their room instead of only shrinking
    // their size.
    EXPECT_LT(received.Messages().capacity(), 2000u);
    EXPECT_LT(rows.Get().capacity(), 2000u);
    ASSERT_EQ(dropped.size(), static_cast<size_t>(kMessages - 1));
    EXPECT_EQ(dropped.front()->message.caller.name, "Ann & Co");
}

// The urgent counts default to -1, which the sums treat as unknown.
MwiInfo Mwi(int type, int newMsg, int oldMsg, int newUrgent = -1, int oldUrgent = -1) {
    MwiInfo info;
    info.type = type;
    info.newMsg = newMsg;
    info.oldMsg = oldMsg;
    info.newUrgentMsg = newUrgent;
    info.oldUrgentMsg = oldUrgent;
    return info;
}

// Only entries of type 0 count, and each adds its new, old, new-urgent and old-urgent counts.
// Mwi(0, 0, -1, 1, 2), for example, sums 0 + 1 + 2 = 3. Negative counts add nothing, and a sum
// past INT_MAX stays at 2147483647.
TEST(ReceivedVoiceMail, WaitingMessageSums) {
    struct Row {
        const char* name;
        MwiInfoList counts;
        int sum;
    };
    const Row rows[] = {
        {"empty mailbox", {Mwi(0, 0, 0)}, 0},
        {"all absent", {Mwi(0, -1, -1)}, 0},
        {"no entry of type 0", {Mwi(1, 3, 4), Mwi(5, 1, 1)}, 0},
        {"new and old", {Mwi(0, 2, 3)}, 5},
        {"urgent counted", {Mwi(0, 0, -1, 1, 2)}, 3},
        {"every type 0 entry", {Mwi(0, 1, 0), Mwi(2, 9, 9), Mwi(0, 0, 4)}, 5},
        // Counts that sum past what an int holds saturate: the mailbox is full, never empty.
        {"largest counts", {Mwi(0, 2147483647, 2147483647, 1, 1)}, 2147483647},
        {"largest counts in two entries", {Mwi(0, 2147483647, 0), Mwi(0, 1, 0)}, 2147483647},
        // A count below zero is unknown: it adds nothing and takes nothing off the others.
        {"negative count", {Mwi(0, 4, -3)}, 4},
        {"only negative counts", {Mwi(0, -2, -2147483647 - 1, -5, -1)}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.sum, ReceivedVoiceMail::WaitingMessages(row.counts));
    }
}

// Kinds 0, 1 and 2 map to the speed-dial, Outlook and LDAP sources and back again. Kind 3 and the
// extension source map to -1.
TEST(ContactsPaneRules, KindsSourcesAndActivation) {
    struct Row {
        int kind, source;
    };
    for (const Row& row :
         {Row{0, CContactStore::kSpeedDialSource}, Row{1, CContactStore::kOutlookSource},
          Row{2, CContactStore::kLdapSource}}) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(row.source, ContactSourceOfKind(row.kind));
        EXPECT_EQ(row.kind, ContactKindOfSource(row.source));
    }
    EXPECT_EQ(-1, ContactSourceOfKind(3));
    EXPECT_EQ(-1, ContactKindOfSource(CContactStore::kExtensionSource));

    struct Activation {
        const char* name;
        int kind, current;
        std::string search;
        bool reset, load;
    };
    // Speed dial with an empty search is fetched on every activation; with a search text it only
    // filters. A change of source returns to the top, and the same source keeps its scroll
    // position.
    const Activation activations[] = {
        {"speed dial, empty search: fetched every time", 0, 3, "", false, true},
        {"speed dial from Outlook", 0, 0, "", true, true},
        {"speed dial with a search text only filters", 0, 3, "ann", false, false},
        {"Outlook to directory: back to the top", 2, 0, "", true, false},
        {"same source keeps the position", 1, 0, "", false, false},
    };
    for (const Activation& row : activations) {
        SCOPED_TRACE(row.name);
        const ContactsActivation activation =
            ActivateContactsKind(row.kind, row.current, row.search);
        EXPECT_EQ(ContactSourceOfKind(row.kind), activation.source);
        EXPECT_EQ(row.reset, activation.resetScroll);
        EXPECT_EQ(row.load, activation.loadSpeedDial);
    }

    // A finished load concerns a kind only when its source is that kind's source. Speed dial (kind
    // 0) is never concerned, even with its own source.
    EXPECT_TRUE(ContactsLoadConcernsKind(1, CContactStore::kOutlookSource));
    EXPECT_TRUE(ContactsLoadConcernsKind(2, CContactStore::kLdapSource));
    EXPECT_FALSE(ContactsLoadConcernsKind(1, CContactStore::kLdapSource));
    EXPECT_FALSE(ContactsLoadConcernsKind(0, CContactStore::kSpeedDialSource));
}

// Expected start: kind 1 whenever pane 1 is on, else kind 0 before kind 2. With none of panes 0 to
// 2 on, as with only 3 and 4, the kind is 1.
TEST(ContactsPaneRules, StartingKindFromTheLayout) {
    struct Row {
        std::vector<int> open;
        int kind;
    };
    const Row rows[] = {{{}, 1}, {{0}, 0}, {{2}, 2}, {{0, 2}, 0}, {{0, 1, 2}, 1}, {{3, 4}, 1}};
    for (const Row& row : rows) {
        WinLayout layout;
        for (int pane : row.open) {
            layout.SetPaneOn(pane, 1);
        }
        EXPECT_EQ(row.kind, ContactsKindFromLayout(layout));
    }
}

}  // namespace
