/*
 * Tests the history manager of a loaded profile against its real history.db: which stored call and
 * message rows are read back and in what order, the ids that added entries get from their rows,
 * how writes that fail are kept in memory and written by a later save, and how sorting, filtering,
 * conversations and clearing work. The History fixture writes rows straight into the tables
 * through the profile's own connection and reads them back, so each test can compare the manager's
 * lists with what the table holds. Writes are made to fail with triggers that RAISE(ABORT) on
 * chosen inserts or deletes and are dropped again later in the test. The HistoryParty and
 * FixBodyTabs tests need no database, and two tests use a manager built with nullptr, whose
 * entries only ever live in memory.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ProfileFixture.h"
#include "base/Utf8Text.h"
#include "history/CHistoryManager.h"
#include "history/HistoryParty.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/CallsTable.h"

namespace {

// One row for InsertMessage; fields left out default to a received message with status 2, the
// status the loaded "delivered" row carries and for which the load keeps no error code.
struct MessageRow {
    std::string sender;
    std::string recipient;
    std::string body;
    int64_t time = 0;
    int status = 2;
    int direction = 0;
    int errCode = 0;
};

// The columns the write tests check; the defaulted == lets a whole table be compared in one
// EXPECT_EQ.
struct StoredMessage {
    int64_t id;
    std::string body;
    int status;
    int errCode;
    bool operator==(const StoredMessage&) const = default;
};

// Each test gets a freshly loaded profile; Manager() and Db() share that profile's database, so
// rows inserted through Db() are what the next LoadCalls or LoadMessages reads.
class History : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(profile.loaded); }

    CHistoryManager& Manager() { return *profile->GetHistoryManager(); }
    SQLiteDatabase& Db() { return *profile->GetHistoryDb(); }

    // Writes a message row past the manager, so tests can build tables the manager never wrote,
    // including rows meant to fail the load checks and rows whose ids run ahead of what the
    // manager knows; type, subtype and dialled number are fixed.
    void InsertMessage(const MessageRow& row) {
        SQLiteStatement insert(Db());
        insert.Sql(
            "INSERT INTO messages (msg_sender, msg_recipient, msg_body, msg_type, msg_subtype, "
            "msg_time, msg_status, direction, err_code, dialed_number) VALUES (?, ?, ?, 'text', "
            "'plain', ?, ?, ?, ?, '');");
        insert.BindString(1, row.sender);
        insert.BindString(2, row.recipient);
        insert.BindString(3, row.body);
        insert.BindInt64(4, row.time);
        insert.BindInt(5, row.status);
        insert.BindInt(6, row.direction);
        insert.BindInt(7, row.errCode);
        insert.ExecuteAndFree();
    }

    // Rows in id order with their real ids, so a test sees exactly which row each write produced
    // and under which id.
    std::vector<StoredMessage> StoredMessages() {
        SQLiteStatement q(Db());
        q.Sql("SELECT id, msg_body, msg_status, err_code FROM messages ORDER BY id;");
        std::vector<StoredMessage> rows;
        while (q.FetchRow()) {
            rows.push_back(
                {q.GetColumnInt64(0), q.GetColumnString(1), q.GetColumnInt(2), q.GetColumnInt(3)});
        }
        return rows;
    }

    // Only the call type is read; the tests give each call a distinct type and use it as the label
    // of the row that remains.
    std::vector<int> StoredCallTypes() {
        SQLiteStatement q(Db());
        q.Sql("SELECT calltype FROM calls ORDER BY id;");
        std::vector<int> types;
        while (q.FetchRow()) {
            types.push_back(q.GetColumnInt(0));
        }
        return types;
    }

    // A new message as the messenger makes it: one past the largest id the store has.
    MessageRecord NewMessage(const std::string& body, int64_t time, uint64_t requestId,
                             int direction = 1, const std::string& other = "102@pbx") {
        MessageRecord record;
        // The id the caller proposes, one past the largest the store knows; several tests check
        // that the store answers another id, the one of the row it wrote (with LastMessageId 2 and
        // rows 3 and 4 deleted the answer is 5).
        record.id = Manager().LastMessageId() + 1;
        record.requestId = requestId;
        record.direction = direction;
        record.time = time;
        record.body = body;
        record.type = "text";
        record.subtype = "plain";
        // A direction other than 0 makes "Me" the sender and the other party the recipient; 0
        // swaps them, which is a received message.
        HistoryParty me;
        me.storedText = "\"Me\" 101@pbx";
        me.Parse();
        HistoryParty them;
        them.storedText = other;
        them.Parse();
        record.sender = direction != 0 ? me : them;
        record.recipient = direction != 0 ? them : me;
        return record;
    }

    CallHistoryRecord NewCall(int type, int64_t start, int duration = 10,
                              const std::string& caller = "101@pbx",
                              const std::string& callee = "\"Bob\" 202@pbx") {
        CallHistoryRecord record;
        // Proposed like a message id; AddCall may answer a different one, as
        // AddedEntriesAnswerTheIdsOfTheirRows shows with 1000 answered as 1.
        record.id = static_cast<int64_t>(Manager().LastCallId() + 1);
        record.callType = type;
        record.startTime = start;
        record.duration = duration;
        record.caller.storedText = caller;
        record.caller.Parse();
        record.callee.storedText = callee;
        record.callee.Parse();
        return record;
    }

    // Bodies in the manager's current list order, which after a load or an add is newest first.
    std::vector<std::string> Bodies() {
        std::vector<std::string> bodies;
        for (const auto& entry : Manager().GetMessages()) {
            bodies.push_back(entry->record.body);
        }
        return bodies;
    }

    LoadedProfile profile;
};

// Each case gives a party text as it may be stored and the fields Parse must derive, in the order
// name, address, stored text, user part, short number: brackets, ports, blanks, empty quotes and a
// trailing parenthesised comment vanish from the normal form, while a bare number has no short
// number.
TEST(HistoryParty, ParseDerivesTheFieldsAndNormalisesTheStoredText) {
    struct Case {
        const char* stored;
        HistoryParty want;  // name, address, stored text, user part, short number
    } cases[] = {
        {"\"Ann (Sales)\" <101@pbx.local:5060>",
         {"Ann (Sales)", "101@pbx.local", "\"Ann (Sales)\" 101@pbx.local", "101", "101"}},
        {"5551234", {"", "5551234", "5551234", "5551234", ""}},
        {"<102@pbx> (front desk)", {"", "102@pbx", "102@pbx", "102", "102"}},
        {"\"Bob\"   <103@pbx>  ", {"Bob", "103@pbx", "\"Bob\" 103@pbx", "103", "103"}},
        {"\"\" 104@pbx", {"", "104@pbx", "104@pbx", "104", "104"}},
        {"\"Say \"Hi\"\" 105@pbx",
         {"Say \"Hi\"", "105@pbx", "\"Say \"Hi\"\" 105@pbx", "105", "105"}},
        {"106:5060", {"", "106", "106", "106:5060", ""}},
    };
    // Parsing the normal form again must give the same text, so a row written by the manager reads
    // back unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        HistoryParty party;
        party.storedText = c.stored;
        party.Parse();
        EXPECT_EQ(party, c.want);
        // Parsing the normal form again changes nothing.
        HistoryParty again;
        again.storedText = party.storedText;
        again.Parse();
        EXPECT_EQ(again.storedText, party.storedText);
    }
    // With the call layer's decoder the name's character references are decoded.
    HistoryParty decoded;
    decoded.storedText = "\"Smith &amp; Co\" 107@pbx";
    // The decoder passed here replaces the first "&amp;" with "&" and answers true; both the name
    // and the rebuilt stored text must carry the decoded form.
    decoded.Parse([](const std::string& in, std::string& out) {
        out = in;
        size_t at = out.find("&amp;");
        if (at != std::string::npos) {
            out.replace(at, 5, "&");
        }
        return true;
    });
    EXPECT_EQ(decoded.name, "Smith & Co");
    EXPECT_EQ(decoded.storedText, "\"Smith & Co\" 107@pbx");

    // With an empty stored text Parse leaves a name already set alone and derives an empty
    // address.
    HistoryParty empty;
    empty.name = "kept";
    empty.Parse();
    EXPECT_EQ(empty.name, "kept");
    EXPECT_TRUE(empty.address.empty());
}

// Per the cases, a tab becomes four blanks unless it stands right before "\r\n"; one before a lone
// "\r" or at the end is replaced too, and existing blanks are never turned back into tabs.
TEST(HistoryBody, TabsBecomeBlanksExceptBeforeALineBreak) {
    struct Case {
        const char* body;
        const char* want;
    } cases[] = {
        {"a\tb\t\r\nc", "a    b\t\r\nc"},
        {"\t", "    "},
        {"\t\r", "    \r"},
        {"no tabs", "no tabs"},
        // Four blanks before an empty line are the sender's text and stay as they are.
        {"x\t\r\ny    \r\n\r\nz", "x\t\r\ny    \r\n\r\nz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(CHistoryManager::FixBodyTabs(c.body), c.want);
    }
}

TEST_F(History, CallsLoadTheNewestRowsWithExactlyOneOwnSide) {
    // Both the SIP phone and the SIP user count as the operator's own side when the load checks
    // each row.
    HudConfig& hud = profile->GetConfig()->GetHudConfig();
    hud.queueSipPhone = "101@pbx";
    hud.queueSipUser = "Op101";
    struct Row {
        const char* caller;
        const char* callee;
        int type;
        bool loaded;
    } rows[] = {
        {"\"Me\" <101@pbx:5060>", "\"Bob\" 202@pbx", 1, true},
        {"\"Carl\" 203@pbx", "101@PBX", 4, true},  // own address ignoring case
        {"op101", "204@pbx", 3, true},             // the SIP user is own too
        {"101@pbx", "op101", 2, false},            // both own
        {"205@pbx", "206@pbx", 2, false},          // neither
        {"", "101@pbx", 2, false},                 // no caller
        {"101@pbx", "207@pbx", 0, false},          // types outside 1 to 5 are not read
        {"101@pbx", "208@pbx", 6, false},
        {"101@pbx", "209@pbx", 5, true},
    };
    // One statement serves all rows: Reset after each Execute lets the next binds apply, and
    // FreeQuery releases it before the manager reads the table.
    SQLiteStatement insert(Db());
    insert.Sql(
        "INSERT INTO calls (caller, callee, duration, calltype, starttime, direction, "
        "dialed_number) VALUES (?, ?, 7, ?, ?, 1, '202');");
    // Starts rise with insertion, so row ids 1 to 9 carry starts 1000 to 1008; rows 1, 2, 3 and 9
    // pass the checks and list as 9, 3, 2, 1, newest start first.
    int64_t start = 1000;
    for (const auto& row : rows) {
        insert.BindString(1, row.caller);
        insert.BindString(2, row.callee);
        insert.BindInt(3, row.type);
        insert.BindInt64(4, start++);
        insert.Execute();
        insert.Reset();
    }
    insert.FreeQuery();
    ASSERT_EQ(Manager().LoadCalls(), 1);
    std::vector<int64_t> ids;
    for (const auto& entry : Manager().GetCalls()) {
        ids.push_back(entry->record.id);
        EXPECT_EQ(entry->record.unsaved, 0);
    }
    EXPECT_EQ(ids, (std::vector<int64_t>{9, 3, 2, 1}));  // newest start time first
    // back() is the oldest listed call, row 1, whose caller "\"Me\" <101@pbx:5060>" parses to the
    // name Me and the address 101@pbx.
    const CallHistoryRecord& first = Manager().GetCalls().back()->record;
    EXPECT_EQ(first.caller.name, "Me");
    EXPECT_EQ(first.caller.address, "101@pbx");
    EXPECT_EQ(first.callee.shortNumber, "202");
    EXPECT_EQ(first.duration, 7);
    EXPECT_EQ(first.direction, 1);
    EXPECT_EQ(first.dialledNumber, "202");
    // The largest id read back, row 9, which is also the newest row listed.
    EXPECT_EQ(Manager().LastCallId(), 9u);
}

// A party without a quoted name keeps the name it had, and one without "@" its short number: a
// row that is not taken must leave nothing of its own in the next row read.
TEST_F(History, RowsNotTakenLeaveNothingInTheNextOne) {
    profile->GetConfig()->GetHudConfig().queueSipPhone = "101@pbx";
    SQLiteStatement insert(Db());
    insert.Sql(
        "INSERT INTO calls (caller, callee, duration, calltype, starttime, direction, "
        "dialed_number) VALUES (?, ?, 7, 1, ?, 1, '');");
    // Read newest first: the second row (neither side own) comes before the first.
    const char* const calls[][2] = {{"101@pbx", "5551234"}, {"\"Xavier\" 777@pbx", "888@pbx"}};
    int64_t start = 1000;
    for (const auto& row : calls) {
        insert.BindString(1, row[0]);
        insert.BindString(2, row[1]);
        insert.BindInt64(3, start++);
        insert.Execute();
        insert.Reset();
    }
    insert.FreeQuery();
    // The message table gets the same trap: "kept" has a bare sender, and the Xavier row, read
    // first because it is newer, fails the checks with its empty body.
    InsertMessage({"102@pbx", "101@pbx", "kept", 100});
    InsertMessage({"\"Xavier\" 777@pbx", "888@pbx", "", 101});

    ASSERT_EQ(Manager().LoadCalls(), 1);
    ASSERT_EQ(Manager().GetCalls().size(), 1u);
    const CallHistoryRecord& call = Manager().GetCalls()[0]->record;
    // The newer Xavier row, read first and rejected, gave a name and the short number 888; neither
    // may show in the call that is taken.
    EXPECT_EQ(call.caller.name, "");
    EXPECT_EQ(call.caller.storedText, "101@pbx");
    EXPECT_EQ(call.callee.shortNumber, "");
    ASSERT_EQ(Manager().LoadMessages(), 1);
    ASSERT_EQ(Bodies(), (std::vector<std::string>{"kept"}));
    const MessageRecord& message = Manager().GetMessages()[0]->record;
    EXPECT_EQ(message.sender.name, "");
    EXPECT_EQ(message.sender.storedText, "102@pbx");
    EXPECT_EQ(message.recipient.shortNumber, "101");
}

TEST_F(History, AddedCallsComeBackAfterRestart) {
    profile->GetConfig()->GetHudConfig().queueSipPhone = "101@pbx";
    // The angle brackets of Bob's callee are dropped when parsed, which is why the stored text
    // read back below has the normal form.
    Manager().AddCall(NewCall(2, 500, 42, "101@pbx", "\"Bob\" <202@pbx>"));
    Manager().AddCall(NewCall(4, 600, 5, "\"Ann\" 203@pbx", "101@pbx"));
    // The own phone is set again after reopening, so the reopened profile's load checks see it.
    profile.Reopen();
    profile->GetConfig()->GetHudConfig().queueSipPhone = "101@pbx";
    ASSERT_EQ(Manager().LoadCalls(), 1);
    ASSERT_EQ(Manager().GetCalls().size(), 2u);
    // Index 1 is Bob's call: Ann's start 600 is newer and lists first.
    const CallHistoryRecord& bob = Manager().GetCalls()[1]->record;
    EXPECT_EQ(bob.callee.storedText, "\"Bob\" 202@pbx");
    EXPECT_EQ(bob.duration, 42);
    EXPECT_EQ(bob.callType, 2);
    EXPECT_EQ(bob.startTime, 500);
    EXPECT_EQ(Manager().GetCalls()[0]->record.caller.name, "Ann");
}

// Rows lacking a sender, a recipient or a body fail the checks; the other four are listed, ordered
// by row id and not by msg_time, since the tab row with time 99 is the newest stored.
TEST_F(History, MessagesLoadTheNewestRowsThatPassTheChecks) {
    InsertMessage({"\"Bob\" 102@pbx", "101@pbx", "hello", 100});
    InsertMessage({"", "101@pbx", "no sender", 101});
    InsertMessage({"102@pbx", "", "no recipient", 102});
    InsertMessage({"102@pbx", "101@pbx", "", 103});
    InsertMessage({"101@pbx", "102@pbx", "failed one", 104, 0, 1, 408});
    InsertMessage({"101@pbx", "102@pbx", "delivered", 105, 2, 1, 408});
    InsertMessage({"102@pbx", "101@pbx", "tab\there\t\r\nend", 99});

    // LoadMessages answers 1 when the table could be read, as LoadCalls does above.
    ASSERT_EQ(Manager().LoadMessages(), 1);
    // Newest first in the order they were stored, whatever their stamps say.
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"tab    here\t\r\nend", "delivered", "failed one",
                                                  "hello"}));
    const auto& messages = Manager().GetMessages();
    EXPECT_EQ(messages[1]->record.errorCode, 0);  // only a failed message keeps its code
    EXPECT_EQ(messages[2]->record.errorCode, 408);
    EXPECT_EQ(messages[3]->record.sender.name, "Bob");
    EXPECT_EQ(messages[3]->record.unsaved, 0);
    EXPECT_EQ(messages[3]->record.id, 1u);
    // The largest id is 7, counting the rows that failed the checks and were not listed.
    EXPECT_EQ(Manager().LastMessageId(), 7u);
    // Rows that fail the checks stay in the table.
    EXPECT_EQ(StoredMessages().size(), 7u);
}

TEST_F(History, AtMostTheNewest500MessagesAreRead) {
    // The 510 inserts share one transaction so the setup does not commit each row on its own.
    Db().Execute("BEGIN;");
    for (int i = 1; i <= 510; ++i) {
        InsertMessage({"102@pbx", "101@pbx", "m" + std::to_string(i), i});
    }
    Db().Execute("COMMIT;");
    Manager().LoadMessages();
    ASSERT_EQ(Manager().GetMessages().size(), 500u);
    // Of 510 rows the newest 500 are listed: m510 first down to m11, so m1 to m10 are left out.
    EXPECT_EQ(Manager().GetMessages().front()->record.body, "m510");
    EXPECT_EQ(Manager().GetMessages().back()->record.body, "m11");
}

// A table empty at load gives the first message nothing to number from: its id is its row's,
// also where another writer added rows after the load, and its delivery report reaches that row.
TEST_F(History, FirstMessageIntoAnEmptyTableGetsItsRowsId) {
    // With an empty table LastMessageId is 0, so the message below proposes id 1.
    Manager().LoadMessages();
    ASSERT_EQ(Manager().LastMessageId(), 0u);
    // Written past the manager, this row takes id 1 after the load, so the manager's row becomes 2
    // and its report must reach row 2.
    InsertMessage({"102@pbx", "101@pbx", "written elsewhere", 5});
    Manager().AddMessage(NewMessage("first", 10, 900));
    ASSERT_EQ(Manager().GetMessages().size(), 1u);
    EXPECT_EQ(Manager().GetMessages()[0]->record.id, 2u);
    EXPECT_EQ(Manager().GetMessages()[0]->record.unsaved, 0);
    EXPECT_EQ(Manager().LastMessageId(), 2u);
    ASSERT_EQ(Manager().UpdateMessageStatus(900, 0, 486), 1);
    EXPECT_EQ(StoredMessages(),
              (std::vector<StoredMessage>{{1, "written elsewhere", 2, 0}, {2, "first", 0, 486}}));
}

// After the newest rows were deleted the table's ids run ahead of the process-wide counter; every
// message must still update and delete its own row, also after a restart.
TEST_F(History, StatusUpdatesAndDeletionsHitTheirOwnRowsAfterDeletionsAndRestart) {
    // Rows 1 to 5; deleting 5 and 4 leaves the table's counter ahead of its largest remaining id,
    // 3.
    for (int i = 1; i <= 5; ++i) {
        InsertMessage({"102@pbx", "101@pbx", "old" + std::to_string(i), i});
    }
    profile.Reopen();
    Manager().LoadMessages();
    Manager().DeleteMessage(5);
    Manager().DeleteMessage(4);
    EXPECT_EQ(StoredMessages().size(), 3u);

    profile.Reopen();
    Manager().LoadMessages();
    ASSERT_EQ(Manager().LastMessageId(), 3u);
    // The table never gives a deleted row's id again, so "new A" and "new B" get rows 6 and 7, and
    // nothing is found under 4.
    Manager().AddMessage(NewMessage("new A", 10, 1001));  // the counter would say 4
    Manager().AddMessage(NewMessage("new B", 11, 1002));
    MessageRecord found;
    ASSERT_EQ(Manager().FindMessage(6, found), 1);
    EXPECT_EQ(found.body, "new A");
    ASSERT_EQ(Manager().FindMessage(7, found), 1);
    EXPECT_EQ(found.body, "new B");
    EXPECT_EQ(Manager().LastMessageId(), 7u);
    EXPECT_EQ(Manager().FindMessage(4, found), 0);

    // Reports go by request id; the status passed as 1 is stored as 2, as the table compared below
    // shows.
    EXPECT_EQ(Manager().UpdateMessageStatus(1001, 0, 486), 1);
    EXPECT_EQ(Manager().UpdateMessageStatus(1002, 1, 0), 1);
    Manager().DeleteMessage(3);
    EXPECT_EQ(StoredMessages(),
              (std::vector<StoredMessage>{
                  {1, "old1", 2, 0}, {2, "old2", 2, 0}, {6, "new A", 0, 486}, {7, "new B", 2, 0}}));

    profile.Reopen();
    Manager().LoadMessages();
    ASSERT_EQ(Manager().FindMessage(6, found), 1);
    EXPECT_EQ(found.deliveryStatus, 0);
    EXPECT_EQ(found.errorCode, 486);
    // After a restart the ids loaded from the table still address the right row: deleting 7 leaves
    // three rows and three listed messages.
    Manager().DeleteMessage(7);
    EXPECT_EQ(StoredMessages().size(), 3u);
    EXPECT_EQ(Manager().GetMessages().size(), 3u);
}

TEST_F(History, UnknownRequestIdWritesNothing) {
    InsertMessage({"102@pbx", "101@pbx", "hello", 1, 2});
    Manager().LoadMessages();
    // An unknown request id answers 0 and leaves every row as it was.
    EXPECT_EQ(Manager().UpdateMessageStatus(424242, 0, 500), 0);
    EXPECT_EQ(StoredMessages(), (std::vector<StoredMessage>{{1, "hello", 2, 0}}));
}

TEST_F(History, MessageThatCouldNotBeWrittenTouchesNoOtherRow) {
    Manager().LoadMessages();
    Manager().AddMessage(NewMessage("saved", 1, 10));
    // The trigger refuses only rows whose body is "refused", so the messages before and after it
    // are written normally.
    Db().Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.msg_body = 'refused' "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    MessageRecord refused = NewMessage("refused", 2, 11);
    // Id 1 is the saved row's; the refused message has no row, and its id must not let a status
    // update or a delete reach row 1.
    refused.id = 1;  // collides with the saved row's id while it has no row of its own
    Manager().AddMessage(refused);
    Manager().AddMessage(NewMessage("after", 3, 12));
    EXPECT_EQ(StoredMessages(),
              (std::vector<StoredMessage>{{1, "saved", 0, 0}, {2, "after", 0, 0}}));

    // Status and deletion of the unsaved message stay in memory.
    EXPECT_EQ(Manager().UpdateMessageStatus(11, 1, 0), 1);
    EXPECT_EQ(StoredMessages()[0], (StoredMessage{1, "saved", 0, 0}));

    // The next save writes it, with its status, under an id of its own.
    Db().Execute("DROP TRIGGER refuse;");
    // With 0 only the messages still unsaved are written: "refused" gets row 3 with the status 2
    // it got in memory, and memory takes the new id.
    Manager().SaveMessages(0);
    EXPECT_EQ(StoredMessages(), (std::vector<StoredMessage>{
                                    {1, "saved", 0, 0}, {2, "after", 0, 0}, {3, "refused", 2, 0}}));
    MessageRecord found;
    ASSERT_EQ(Manager().FindMessage(3, found), 1);
    EXPECT_EQ(found.body, "refused");
    EXPECT_EQ(found.unsaved, 0);
}

TEST_F(History, RewriteIsAllOrNothing) {
    for (int i = 1; i <= 3; ++i) {
        InsertMessage({"102@pbx", "101@pbx", "m" + std::to_string(i), i});
    }
    Manager().LoadMessages();
    Db().Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.msg_body = 'm2' "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    const auto before = StoredMessages();
    // With 1 every listed message is written again; the m2 row is refused, so the table keeps its
    // old rows and memory keeps ids up to 3.
    Manager().SaveMessages(1);
    EXPECT_EQ(StoredMessages(), before);
    for (const auto& entry : Manager().GetMessages()) {
        EXPECT_EQ(entry->record.unsaved, 0);
        EXPECT_LE(entry->record.id, 3u);
    }
    Db().Execute("DROP TRIGGER refuse;");
    // The rewrite succeeds now and replaces every row with new ones, ids 4 to 6, to which memory
    // moves.
    Manager().SaveMessages(1);
    auto after = StoredMessages();
    ASSERT_EQ(after.size(), 3u);
    for (const auto& entry : Manager().GetMessages()) {
        MessageRecord found;
        EXPECT_EQ(Manager().FindMessage(entry->record.id, found), 1);
        EXPECT_GT(entry->record.id, 3u);  // new rows, and memory follows them
    }
    // Emptying the history from the messenger deletes every row.
    Manager().ClearMessages();
    Manager().SaveMessages(1);
    EXPECT_TRUE(StoredMessages().empty());
}

TEST_F(History, PartyViewConversationsAndDeliveryReports) {
    Manager().LoadMessages();
    Manager().AddMessage(NewMessage("to bob", 10, 1, 1, "\"Bob\" 102@pbx"));
    Manager().AddMessage(NewMessage("from carl", 11, 2, 0, "103@pbx"));
    Manager().AddMessage(NewMessage("from bob", 12, 3, 0, "<102@pbx:5060>"));
    Manager().AddMessage(NewMessage("to plain", 13, 4, 1, "5551234"));

    // List 1 gives one entry per party, newest first: "\"Bob\" 102@pbx" and "<102@pbx:5060>" parse
    // to the same address and count as one conversation, so four messages make three entries.
    auto conversations = Manager().GetMessageList(1);
    std::vector<std::string> first;
    for (auto* entry : conversations) {
        first.push_back(entry->record.body);
    }
    EXPECT_EQ(first, (std::vector<std::string>{"to plain", "from bob", "from carl"}));
    EXPECT_EQ(Manager().GetMessageList(0).size(), 4u);

    // The messenger shows one conversation: by address or by short number.
    for (const char* party : {"102@pbx", "102"}) {
        SCOPED_TRACE(party);
        // The selected party and the view must both be set before FilterMessagesByParty builds the
        // conversation.
        Manager().SetSelectedParty(party);
        Manager().SetMessageView(CHistoryManager::kPartyMessages);
        Manager().FilterMessagesByParty();
        std::vector<std::string> bodies;
        for (const auto& entry : Manager().GetPartyMessages()) {
            bodies.push_back(entry->record.body);
        }
        EXPECT_EQ(bodies, (std::vector<std::string>{"from bob", "to bob"}));
    }
    Manager().SetSelectedParty("102@pbx");
    // With the party selected, AddMessage also copies the new message into the party list, newest
    // first.
    Manager().AddMessage(NewMessage("to bob again", 14, 5, 1, "102@pbx"));
    ASSERT_EQ(Manager().GetPartyMessages().size(), 3u);
    const MessageRecord& copy = Manager().GetPartyMessages().front()->record;
    EXPECT_EQ(copy.body, "to bob again");
    const uint64_t copyId = copy.id;
    MessageRecord stored;
    ASSERT_EQ(Manager().FindMessage(copyId, stored), 1);  // the copy follows the row's id
    EXPECT_EQ(stored.body, "to bob again");

    // The report for request 5 reaches the copy in the party list as well, which shows the error
    // code 480.
    EXPECT_EQ(Manager().UpdateMessageStatus(5, 0, 480), 1);
    EXPECT_EQ(Manager().GetPartyMessages().front()->record.errorCode, 480);
    EXPECT_EQ(Manager().UpdateMessageStatus(4, 1, 0), 0);  // not in this conversation
    // With no party and the all-messages view the party list is emptied, and the report for
    // request 4 is found again.
    Manager().SetSelectedParty("");
    Manager().SetMessageView(CHistoryManager::kAllMessages);
    Manager().FilterMessagesByParty();
    EXPECT_TRUE(Manager().GetPartyMessages().empty());
    EXPECT_EQ(Manager().UpdateMessageStatus(4, 1, 0), 1);

    // Deleting by the copy's id removes the message from the full list, leaving four; the Bob
    // conversation stays, held by "from bob".
    Manager().DeleteMessage(copyId);
    EXPECT_EQ(Manager().GetMessages().size(), 4u);
    EXPECT_EQ(Manager().GetMessageList(1).size(), 3u);
}

TEST_F(History, MessageSortColumns) {
    Manager().LoadMessages();
    Manager().AddMessage(NewMessage("b", 20, 1, 0, "\"bob\" 102@pbx"));
    Manager().AddMessage(NewMessage("a", 30, 2, 0, "\"Alice\" 103@pbx"));
    Manager().AddMessage(NewMessage("c", 10, 3, 0, "\"Carl\" 104@pbx"));
    // The cases run in order on the same list, so an unknown column or one where every value is
    // equal keeps the order the previous case left.
    struct Case {
        int column;
        int direction;
        std::vector<std::string> order;
    } cases[] = {
        // The time columns list the messages in the order they came, whatever their stamps.
        {2, 0, {"c", "a", "b"}},
        {3, 1, {"b", "a", "c"}},
        {0, 1, {"a", "b", "c"}},
        {0, 0, {"c", "b", "a"}},
        {1, 0, {"c", "b", "a"}},  // every recipient is "Me": the order is
                                  // kept
        {9, 1, {"c", "b", "a"}},
    };
    for (const auto& c : cases) {
        // The column and direction set are kept as given, an unknown column 9 included.
        SCOPED_TRACE(testing::Message() << c.column << "/" << c.direction);
        Manager().SortMessages(c.column, c.direction);
        EXPECT_EQ(Bodies(), c.order);
        EXPECT_EQ(Manager().GetMessageSortDirection(), c.direction);
        EXPECT_EQ(Manager().GetMessageSortColumn(), c.column);
    }
}

TEST_F(History, CallFiltersAndClearingByKind) {
    // Each case starts from an empty list and table and adds one call of each type 1 to 5, newest
    // last.
    struct Case {
        int filter;
        std::vector<int> shown;     // call types of the filtered list, in list order
        std::vector<int> leftRows;  // call types left in the table after clearing with the flag
    } cases[] = {
        {CHistoryManager::kCallTypes4And5, {5, 4}, {1, 2, 3}},
        {CHistoryManager::kCallTypes1And2, {2, 1}, {3, 4, 5}},
        {CHistoryManager::kCallType3, {3}, {1, 2, 4, 5}},
        {CHistoryManager::kAllCallTypes, {}, {}},
        {7, {5, 4, 3, 2, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        Manager().ClearAll();
        Db().Execute("DELETE FROM calls;");
        for (int type = 1; type <= 5; ++type) {
            Manager().AddCall(NewCall(type, 100 + type));
        }
        EXPECT_EQ(StoredCallTypes(), (std::vector<int>{1, 2, 3, 4, 5}));
        Manager().SetCallFilter(c.filter);
        std::vector<int> shown;
        for (auto* entry : Manager().GetFilteredCalls()) {
            shown.push_back(entry->record.callType);
        }
        EXPECT_EQ(shown, c.shown);
        Manager().ClearCalls(1);
        EXPECT_TRUE(Manager().GetFilteredCalls().empty());
        EXPECT_EQ(StoredCallTypes(), c.leftRows);
        EXPECT_EQ(Manager().GetCalls().size(), c.leftRows.size());
    }
}

TEST_F(History, CallSortColumns) {
    Manager().AddCall(NewCall(2, 300, 5, "\"bob\" 102@pbx", "101@pbx"));
    Manager().AddCall(NewCall(1, 100, 50, "\"Alice\" 103@pbx", "101@pbx"));
    Manager().AddCall(NewCall(3, 200, 20, "101@pbx", "\"Carl\" 104@pbx"));
    // Cases run in order, each starting from the order the previous one left; an unknown column 8
    // keeps it.
    struct Case {
        int column;
        int direction;
        std::vector<int64_t> starts;
    } cases[] = {
        // By time the calls stand in the order they came, whatever start each record gave.
        {2, 0, {200, 100, 300}}, {2, 1, {300, 100, 200}},
        {0, 1, {100, 300, 200}},  // a quoted name sorts before a bare address
        {1, 0, {100, 300, 200}},  // equal callees keep their order
        {3, 0, {200, 300, 100}}, {4, 1, {300, 200, 100}},
        {8, 0, {300, 200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "/" << c.direction);
        Manager().SortCalls(c.column, c.direction);
        std::vector<int64_t> starts;
        for (const auto& entry : Manager().GetCalls()) {
            starts.push_back(entry->record.startTime);
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(Manager().GetCallSortDirection(), c.direction);
    }
}

TEST_F(History, CallRowThatCouldNotBeWrittenIsWrittenNextTime) {
    // Only the call with duration 99 is refused, so the second call is written first and gets the
    // lower row id.
    Db().Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON calls WHEN NEW.duration = 99 "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    Manager().AddCall(NewCall(1, 1, 99));
    Manager().AddCall(NewCall(2, 2, 10));
    EXPECT_EQ(StoredCallTypes(), (std::vector<int>{2}));
    Db().Execute("DROP TRIGGER refuse;");
    // With 0 the unsaved call is written now, after the other, so types read back in id order are
    // 2 then 1.
    Manager().SaveCalls(0);
    EXPECT_EQ(StoredCallTypes(), (std::vector<int>{2, 1}));
    for (const auto& entry : Manager().GetCalls()) {
        EXPECT_EQ(entry->record.unsaved, 0);
    }
    // A second save with 0 finds nothing unsaved and adds no row; a rewrite with 1 keeps the two
    // rows and their order.
    Manager().SaveCalls(0);
    EXPECT_EQ(StoredCallTypes().size(), 2u);
    Manager().SaveCalls(1);
    EXPECT_EQ(StoredCallTypes(), (std::vector<int>{2, 1}));
}

TEST_F(History, SortColumnsAreWrittenToTheSettingsTable) {
    Manager().SortCalls(4, 1);
    Manager().SortMessages(0, 0);
    // Saving twice must still leave one row per key in historycfg, each holding the sort column
    // last set.
    Manager().SaveHistorySettings();
    Manager().SaveHistorySettings();
    SQLiteStatement q(Db());
    q.Sql("SELECT key, value FROM historycfg ORDER BY key;");
    std::map<std::string, std::string> rows;
    while (q.FetchRow()) {
        rows[q.GetColumnString(0)] = q.GetColumnString(1);
    }
    EXPECT_EQ(rows, (std::map<std::string, std::string>{{"call_sort_order", "4"},
                                                        {"msg_sort_order", "0"}}));
}

// The id a window keeps for a new entry (the alert of a message, say) is the one the store
// answers: its row's id, whatever the window proposed.
TEST_F(History, AddedEntriesAnswerTheIdsOfTheirRows) {
    for (int i = 1; i <= 4; ++i) {
        InsertMessage({"102@pbx", "101@pbx", "old" + std::to_string(i), i});
    }
    // Rows 3 and 4 are deleted before the load, so LastMessageId is 2 and the table's next id is
    // 5.
    Db().Execute("DELETE FROM messages WHERE id > 2;");
    Manager().LoadMessages();
    EXPECT_EQ(Manager().LastMessageId(), 2u);
    const uint64_t id = Manager().AddMessage(NewMessage("new", 10, 77));
    EXPECT_EQ(id, 5u);  // the table never gives a deleted row's id again
    EXPECT_EQ(Manager().LastMessageId(), 5u);
    MessageRecord found;
    ASSERT_EQ(Manager().FindMessage(id, found), 1);
    EXPECT_EQ(found.body, "new");

    profile->GetConfig()->GetHudConfig().queueSipPhone = "101@pbx";
    CallHistoryRecord call = NewCall(2, 500);
    call.id = 1000;
    const int64_t callId = Manager().AddCall(call);
    // The calls table is empty, so the proposed 1000 is answered as 1, the id of its row, and the
    // next call gets 2.
    EXPECT_EQ(callId, 1);
    EXPECT_EQ(Manager().GetCalls()[0]->record.id, 1);
    EXPECT_EQ(Manager().AddCall(NewCall(3, 600)), 2);
    EXPECT_EQ(Manager().LastCallId(), 2u);
}

// A message whose row could not be written keeps an id of its own: no row that is written
// meanwhile takes it from under it.
TEST_F(History, UnsavedMessagesNeverShareAnIdWithAStoredOne) {
    Manager().LoadMessages();
    Db().Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.msg_body = 'refused' "
        "BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    // The refused message answers the id it proposed, 1, and stays in memory without a row.
    const uint64_t refused = Manager().AddMessage(NewMessage("refused", 1, 11));
    EXPECT_EQ(refused, 1u);
    const uint64_t stored = Manager().AddMessage(NewMessage("stored", 2, 12));
    // The stored message's row is also 1; memory must still hold no two equal ids, so the unsaved
    // one no longer keeps 1.
    EXPECT_EQ(stored, 1u);  // the table's first row
    MessageRecord found;
    ASSERT_EQ(Manager().FindMessage(stored, found), 1);
    EXPECT_EQ(found.body, "stored");
    std::vector<uint64_t> ids;
    for (const auto& entry : Manager().GetMessages()) {
        ids.push_back(entry->record.id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    // Deleting by the stored id removes its row and the stored entry only, leaving the unsaved
    // message listed.
    EXPECT_TRUE(Manager().DeleteMessage(stored));
    EXPECT_EQ(StoredMessages().size(), 0u);
    EXPECT_EQ(Manager().GetMessages().size(), 1u);
}

TEST_F(History, WritesAnswerWhetherTheTableHoldsWhatTheyStore) {
    profile->GetConfig()->GetHudConfig().queueSipPhone = "101@pbx";
    Manager().LoadMessages();
    Manager().AddMessage(NewMessage("kept", 1, 1));
    Manager().AddCall(NewCall(3, 100));
    // Each save answers whether the table now holds what it stores; all three succeed before any
    // trigger exists.
    EXPECT_TRUE(Manager().SaveMessages(0));
    EXPECT_TRUE(Manager().SaveCalls(0));
    EXPECT_TRUE(Manager().SaveHistorySettings());

    Db().Execute(
        "CREATE TRIGGER refuse_message BEFORE INSERT ON messages BEGIN "
        "SELECT RAISE(ABORT, 'injected'); END;");
    Db().Execute(
        "CREATE TRIGGER refuse_call BEFORE INSERT ON calls BEGIN "
        "SELECT RAISE(ABORT, 'injected'); END;");
    Db().Execute(
        "CREATE TRIGGER refuse_setting BEFORE INSERT ON historycfg BEGIN "
        "SELECT RAISE(ABORT, 'injected'); END;");
    Db().Execute(
        "CREATE TRIGGER refuse_delete_message BEFORE DELETE ON messages BEGIN "
        "SELECT RAISE(ABORT, 'injected'); END;");
    Db().Execute(
        "CREATE TRIGGER refuse_delete_call BEFORE DELETE ON calls BEGIN "
        "SELECT RAISE(ABORT, 'injected'); END;");
    Manager().AddMessage(NewMessage("waiting", 2, 2));
    Manager().AddCall(NewCall(3, 200));
    EXPECT_FALSE(Manager().SaveMessages(0));
    EXPECT_FALSE(Manager().SaveCalls(0));
    // Columns the table holds already are not written again: a changed one is.
    Manager().SortCalls(3, 0);
    EXPECT_FALSE(Manager().SaveHistorySettings());
    EXPECT_FALSE(Manager().DeleteMessage(1));
    EXPECT_FALSE(Manager().ClearCalls(1));
    // ClearCalls(0) asks nothing of the table, so the delete trigger cannot make it fail.
    EXPECT_TRUE(Manager().ClearCalls(0));  // memory only: nothing asked of the table

    Db().Execute("DROP TRIGGER refuse_message;");
    Db().Execute("DROP TRIGGER refuse_call;");
    // Only the insert triggers are gone; "waiting" is written and the table holds two messages.
    EXPECT_TRUE(Manager().SaveMessages(0));
    EXPECT_EQ(StoredMessages().size(), 2u);

    // A manager without a database answers false to every write, since no table can hold what it
    // stores.
    CHistoryManager detached(nullptr);
    EXPECT_FALSE(detached.SaveMessages(0));
    EXPECT_FALSE(detached.SaveCalls(1));
    EXPECT_FALSE(detached.SaveHistorySettings());
    EXPECT_FALSE(detached.ClearCalls(1));
}

// A burst of arriving messages is one write: every message gets its row in one transaction and
// keeps the id of its row.
TEST_F(History, ABurstOfMessagesIsWrittenInOneTransaction) {
    Manager().LoadMessages();
    Manager().AddMessage(NewMessage("before", 1, 0, 0));
    std::vector<MessageRecord> burst;
    for (int i = 0; i < 1000; ++i) {
        burst.push_back(NewMessage("m" + std::to_string(i), 10 + i, 0, 0));
    }
    std::vector<uint64_t> ids;
    {
        // CommitCount counts commits on the profile's connection while the burst is added: 1000
        // messages must take one commit.
        CommitCount commits(Db());
        ids = Manager().AddMessages(burst);
        EXPECT_EQ(commits.Count(), 1);
    }
    const std::vector<StoredMessage> rows = StoredMessages();
    ASSERT_EQ(rows.size(), 1001u);
    ASSERT_EQ(ids.size(), 1000u);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        // rows[0] is "before", so the burst's rows start at index 1 and each answered id is its
        // own row's id.
        EXPECT_EQ(static_cast<uint64_t>(rows[i + 1].id), ids[i]);
        EXPECT_EQ(rows[i + 1].body, "m" + std::to_string(i));
        MessageRecord found;
        ASSERT_EQ(Manager().FindMessage(ids[i], found), 1);
        EXPECT_EQ(found.body, "m" + std::to_string(i));
    }
    EXPECT_EQ(Manager().GetMessages().size(), 1001u);
    EXPECT_EQ(Manager().GetMessages().front()->record.body, "m999");  // newest first
}

// What other parties sent is kept, shown and stored as valid UTF-8: bad bytes and NULs become
// U+FFFD, in every text of a message or a call, and nothing is dropped.
TEST_F(History, ReceivedTextsAreKeptAndStoredAsValidUtf8) {
    // R is U+FFFD in UTF-8; each byte that is not valid UTF-8 and each NUL becomes one R, so the
    // overlong pair C0 80 gives two and the three-byte encoded surrogate gives three.
    const std::string R = "\xEF\xBF\xBD";
    profile->GetConfig()->GetHudConfig().queueSipPhone = "101@pbx";
    Manager().LoadMessages();
    // The explicit length 6 keeps the NUL inside the body instead of ending the literal there.
    MessageRecord message =
        NewMessage(std::string("a\0b\xFF\xC0\x80", 6), 5, 0, 0, "\"B\xE9la\" 102@pbx");
    message.type = "te\xEDxt";
    message.dialledNumber = "1\xED\xA0\x80";
    const uint64_t id = Manager().AddMessage(message);
    MessageRecord kept;
    ASSERT_EQ(Manager().FindMessage(id, kept), 1);
    EXPECT_EQ(kept.body, "a" + R + "b" + R + R + R);
    EXPECT_EQ(kept.sender.name, "B" + R + "la");
    EXPECT_EQ(kept.sender.storedText, "\"B" + R + "la\" 102@pbx");
    EXPECT_EQ(kept.dialledNumber, "1" + R + R + R);

    CallHistoryRecord call = NewCall(3, 100, 10, "\"Ann\xF8\" 203@pbx", "101@pbx");
    // The literal is split so that "\0" is not read together with the next digit as one octal
    // escape; length 4 keeps the NUL in the number.
    call.dialledNumber = std::string(
        "20\0"
        "3",
        4);
    const int64_t callId = Manager().AddCall(call);

    SQLiteStatement q(Db());
    q.Sql(
        "SELECT msg_body, msg_sender, msg_recipient, msg_type, msg_subtype, dialed_number "
        "FROM messages;");
    ASSERT_TRUE(q.FetchRow());
    EXPECT_EQ(q.GetColumnString(0), kept.body);
    EXPECT_EQ(q.GetColumnString(1), kept.sender.storedText);
    // All six text columns must hold valid UTF-8, including type and dialled number, which are not
    // shown to the operator.
    for (int column = 0; column < 6; ++column) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(IsValidUtf8(q.GetColumnString(column)));
    }
    q.FreeQuery();
    SQLiteStatement calls(Db());
    calls.Sql("SELECT id, caller, callee, dialed_number FROM calls;");
    ASSERT_TRUE(calls.FetchRow());
    EXPECT_EQ(calls.GetColumnInt64(0), callId);
    EXPECT_EQ(calls.GetColumnString(1), "\"Ann" + R + "\" 203@pbx");
    EXPECT_EQ(calls.GetColumnString(3), "20" + R + "3");
    EXPECT_EQ(Manager().GetCalls().front()->record.caller.name, "Ann" + R);
}

TEST(HistoryWithoutDatabase, EverythingStaysInMemory) {
    // Without a database loads answer 0 and every entry stays in memory: the message is marked
    // unsaved and keeps its proposed id 42, and its report, deletion and the clear all work on the
    // lists alone.
    CHistoryManager manager(nullptr);
    EXPECT_EQ(manager.LoadCalls(), 0);
    EXPECT_EQ(manager.LoadMessages(), 0);
    MessageRecord record;
    record.id = 42;
    record.requestId = 7;
    record.body = "hi";
    manager.AddMessage(record);
    EXPECT_EQ(manager.GetMessages()[0]->record.unsaved, 1);
    EXPECT_EQ(manager.GetMessages()[0]->record.id, 42u);
    EXPECT_EQ(manager.UpdateMessageStatus(7, 1, 0), 1);
    manager.SaveHistorySettings();
    manager.DeleteMessage(42);
    EXPECT_TRUE(manager.GetMessages().empty());
    CallHistoryRecord call;
    call.callType = 1;
    manager.AddCall(call);
    EXPECT_EQ(manager.GetCalls().size(), 1u);
    manager.ClearAll();
    EXPECT_TRUE(manager.GetCalls().empty());
}

}  // namespace
