// What the exchange sends again is taken once, and the history is listed in the order things
// came: a call record with the GUID and content of one held, and an arriving message with the
// number, sender and text of one stored, are answered as taken but neither stored nor listed
// again, also after a restart and also when only history.db still knows them; with the writer's
// thread and without it. A history.db of an earlier version keeps its rows in the order they came
// and takes the columns that recognise an arrival.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HistoryRecords.h"
#include "ProfileFixture.h"
#include "history/CHistoryManager.h"
#include "platform/HeadlessLoop.h"
#include "platform/ManualClock.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"

namespace history_arrivals_test {

namespace {

// A call record from Ann (201), or the caller given, as the exchange reports it, with the
// exchange's GUID.
CallHistoryRecord AnnsCall(const std::string& guid, int64_t start, int duration = 20,
                           const std::string& caller = "\"Ann\" 201@pbx") {
    CallHistoryRecord record = CallFrom(caller, start);
    record.callGuid = guid;
    record.duration = duration;
    return record;
}

// A message from 202 as the exchange numbers it.
MessageRecord Numbered(const std::string& body, uint64_t number) {
    MessageRecord record = TextMessage(body, 100);
    record.exchangeId = number;
    return record;
}

class HistoryArrivals : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile.loaded);
        path = profile->GetProfileFolder() + "/history.db";
        Start();
    }
    // The store as a run of the console starts it: the own phone set, the stored calls read and,
    // with the parameter, the writer's thread running.
    void Start() {
        profile->GetConfig()->GetHudConfig().queueSipPhone = "101@pbx";
        Store().LoadCalls();
        if (GetParam()) {
            Store().StartRetries(loop);
        }
    }
    void Restart() {
        profile.Reopen();
        Start();
    }
    CHistoryManager& Store() { return *profile->GetHistoryManager(); }
    // Everything handed to the writer is committed and its outcome applied.
    void Settle() {
        Store().FinishWrites();
        Store().WritesPending();
    }
    std::vector<uint64_t> Arrive(std::vector<MessageRecord> records) {
        std::vector<uint64_t> told;
        Store().AddArrivedMessages(std::move(records),
                                   [&told](const std::vector<uint64_t>& ids) { told = ids; });
        Settle();
        return told;
    }
    int64_t Count(const std::string& sql) {
        SQLiteDatabase reader(path, SQLITE_OPEN_READONLY);
        SQLiteStatement query(reader);
        query.Sql(sql);
        return query.FetchRow() ? query.GetColumnInt64(0) : -1;
    }
    std::vector<std::string> ListedGuids() {
        std::vector<std::string> guids;
        for (const auto& entry : Store().GetCalls()) {
            guids.push_back(entry->record.callGuid);
        }
        return guids;
    }
    std::vector<std::string> ListedBodies() {
        std::vector<std::string> bodies;
        for (const auto& entry : Store().GetMessages()) {
            bodies.push_back(entry->record.body);
        }
        return bodies;
    }

    ManualClock clock;
    HeadlessLoop loop{clock};
    LoadedProfile profile;
    std::string path;
};

}  // namespace

// The same record twice in one burst, again later and again after a restart is one call; a
// record of another call under the same GUID (the exchange's count began again) and records
// without a GUID are calls of their own.
TEST_P(HistoryArrivals, ACallRecordSentAgainIsListedAndStoredOnce) {
    const std::vector<int64_t> ids =
        Store().AddCalls({AnnsCall("g1", 1000), AnnsCall("g1", 1000), AnnsCall("g2", 1001),
                          AnnsCall("g2", 1001, 99), AnnsCall("", 1002), AnnsCall("", 1002)});
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids[1], 0) << "the repeat was kept";
    for (size_t i : {0, 2, 3, 4, 5}) {
        EXPECT_NE(ids[i], 0) << i;
    }
    EXPECT_EQ(Store().AddCall(AnnsCall("g1", 1000)), 0);
    Settle();
    EXPECT_EQ(ListedGuids(), (std::vector<std::string>{"", "", "g2", "g2", "g1"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM calls;"), 5);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM calls WHERE call_guid IS NULL;"), 2);

    Restart();
    EXPECT_EQ(Store().AddCall(AnnsCall("g2", 1001, 99)), 0);
    Settle();
    EXPECT_EQ(ListedGuids().size(), 5u);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM calls;"), 5);
}

// A call the file holds but the store does not remember (another run of the console stored it
// among many others): found when its row would be written, it leaves the list, and the views
// are told to refill.
TEST_P(HistoryArrivals, ACallOnlyTheFileStillKnowsLeavesTheListWhenItsRowWouldBeWritten) {
    const CallHistoryRecord old = AnnsCall("g9", 900);
    {
        SQLiteDatabase other(path);
        SQLiteStatement insert(other);
        insert.Sql(
            "INSERT INTO calls (caller, callee, duration, calltype, starttime, direction, "
            "dialed_number, call_guid) VALUES (?, ?, ?, ?, ?, 0, '', ?);");
        insert.BindString(1, old.caller.storedText);
        insert.BindString(2, old.callee.storedText);
        insert.BindInt(3, old.duration);
        insert.BindInt(4, old.callType);
        insert.BindInt64(5, old.startTime);
        insert.BindString(6, old.callGuid);
        insert.ExecuteAndFree();
    }
    int refills = 0;
    Store().AddLoadListener([&refills] { ++refills; });
    Store().AddCalls({AnnsCall("g8", 1000), old});
    Settle();
    EXPECT_EQ(ListedGuids(), std::vector<std::string>{"g8"});
    EXPECT_EQ(Store().UnsavedCount(), 0u);
    EXPECT_GE(refills, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM calls WHERE call_guid = 'g9';"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM calls;"), 2);
}

// The same message twice in one burst, again later and again after a restart is answered as
// taken but stored and listed once; another text or another number is another message.
TEST_P(HistoryArrivals, AMessageSentAgainIsTakenButStoredAndListedOnce) {
    constexpr uint64_t kRepeat = CHistoryManager::kRepeatedMessage;
    const std::vector<uint64_t> first = Arrive(
        {Numbered("hello", 7), Numbered("hello", 7), Numbered("other", 7), Numbered("hello", 8)});
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[1], kRepeat);
    for (size_t i : {0, 2, 3}) {
        EXPECT_NE(first[i], 0u) << i;
        EXPECT_NE(first[i], kRepeat) << i;
    }
    EXPECT_EQ(Arrive({Numbered("hello", 7)}), std::vector<uint64_t>{kRepeat});
    EXPECT_EQ(ListedBodies(), (std::vector<std::string>{"hello", "other", "hello"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM messages;"), 3);

    Restart();
    Store().LoadMessages();
    EXPECT_EQ(Arrive({Numbered("other", 7), Numbered("new", 7)}).front(), kRepeat);
    EXPECT_EQ(ListedBodies(), (std::vector<std::string>{"new", "hello", "other", "hello"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM messages;"), 4);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheWriter, HistoryArrivals, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Writer" : "NoWriter";
                         });

// A history.db an earlier version made: no columns to recognise an arrival, and a call stamped a
// century ahead among its oldest rows. It is read as it is, listed in the order its calls came
// (its rows' order), and takes the columns and their indexes; what comes now stands above all of
// it however it is stamped, in this run and the next.
TEST(HistoryOfAnEarlierVersion, KeepsItsOrderAndTakesTheColumnsThatRecogniseAnArrival) {
    LoadedProfile profile;
    ASSERT_TRUE(profile.loaded);
    const std::string path = profile->GetProfileFolder() + "/history.db";
    profile.profile.reset();
    std::filesystem::remove(path);
    {
        SQLiteDatabase earlier(path);
        earlier.Execute(
            "CREATE TABLE calls (id INTEGER PRIMARY KEY AUTOINCREMENT, caller TEXT, callee TEXT, "
            "duration INTEGER, calltype INTEGER, starttime INTEGER, direction INTEGER, "
            "dialed_number TEXT);");
        earlier.Execute(
            "CREATE TABLE messages (id INTEGER PRIMARY KEY AUTOINCREMENT, msg_sender TEXT, "
            "msg_recipient TEXT, msg_body TEXT, msg_type TEXT, msg_subtype TEXT, msg_time "
            "INTEGER, msg_status INTEGER, direction INTEGER, err_code INTEGER, dialed_number "
            "TEXT);");
        earlier.Execute("CREATE TABLE historycfg (key TEXT PRIMARY KEY, value TEXT);");
        earlier.Execute(
            "INSERT INTO calls (caller, callee, duration, calltype, starttime, direction, "
            "dialed_number) VALUES ('\"First\" 301@pbx', '101@pbx', 5, 4, 4102444800, 0, ''), "
            "('\"Second\" 302@pbx', '101@pbx', 5, 3, 1000, 0, ''), "
            "('\"Third\" 303@pbx', '101@pbx', 5, 4, 2000, 0, '');");
        earlier.Execute(
            "INSERT INTO messages (msg_sender, msg_recipient, msg_body, msg_type, msg_subtype, "
            "msg_time, msg_status, direction, err_code, dialed_number) VALUES ('202@pbx', "
            "'101@pbx', 'kept', 'text', 'plain', 100, 2, 0, 0, '');");
    }
    const auto listed = [&profile] {
        std::vector<std::string> names;
        for (const auto& entry : profile->GetHistoryManager()->GetCalls()) {
            names.push_back(entry->record.caller.name);
        }
        return names;
    };
    const auto start = [&profile] {
        profile->GetConfig()->GetHudConfig().queueSipPhone = "101@pbx";
        profile->GetHistoryManager()->LoadCalls();
    };
    profile.Reopen();
    ASSERT_TRUE(profile.loaded);
    start();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Third", "Second", "First"}));
    ASSERT_EQ(profile->GetHistoryManager()->GetMessages().size(), 1u);
    EXPECT_EQ(profile->GetHistoryManager()->GetMessages().front()->record.exchangeId, 0u);
    {
        SQLiteDatabase reader(path, SQLITE_OPEN_READONLY);
        SQLiteStatement found(reader);
        found.Sql(
            "SELECT (SELECT COUNT(*) FROM pragma_table_info('calls') WHERE name = 'call_guid') + "
            "(SELECT COUNT(*) FROM pragma_table_info('messages') WHERE name = "
            "'msg_exchange_id') + (SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
            "name IN ('calls_call_guid', 'messages_msg_exchange_id'));");
        ASSERT_TRUE(found.FetchRow());
        EXPECT_EQ(found.GetColumnInt(0), 4);
    }

    const CallHistoryRecord ahead = AnnsCall("g-ahead", 4102444800 + 86400, 5, "\"Ahead\" 401@pbx");
    const CallHistoryRecord now = AnnsCall("g-now", 1500, 5, "\"Now\" 402@pbx");
    profile->GetHistoryManager()->AddCall(ahead);
    profile->GetHistoryManager()->AddCall(now);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Now", "Ahead", "Third", "Second", "First"}));
    profile->GetHistoryManager()->SaveAtExit();

    profile.Reopen();
    start();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Now", "Ahead", "Third", "Second", "First"}));
    EXPECT_EQ(profile->GetHistoryManager()->AddCall(now), 0);
}

}  // namespace history_arrivals_test
