/*
 * Tests the store layer: the fixed table and key name lists, text-to-number conversion, the
 * key/value row readers and writers against a temporary SQLite database, and the process-wide log.
 * The KeyValueRows fixture gives each test a fresh hudcfg table, and its Put helper writes rows
 * through the insert SQL. Each reader test fetches a row with the select SQL and calls a
 * Read*Value helper, which reports whether the row's key matched. The log tests first remove any
 * stream an earlier test left installed, then check every captured line with IsStampedLine.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "StoreTestSupport.h"
#include "store/KeyValue.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/StoreNames.h"
#include "store/WriteLog.h"

namespace {

// True when text starts with the log prefix "YYYY.MM.DD hh:mm:ss.mmm-> " and the rest equals
// message.
bool IsStampedLine(const std::string& text, const std::string& message) {
    // Each 'd' marks a slot that must hold a digit, and every other character must match as
    // written, so the prefix is always 26 characters long.
    const std::string shape = "dddd.dd.dd dd:dd:dd.ddd-> ";
    // Checking the length first keeps the loop's indexing and the final compare in range; for
    // message "x\n" the text must be exactly 28 characters.
    if (text.size() != shape.size() + message.size()) {
        return false;
    }
    for (size_t i = 0; i < shape.size(); ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) {
            return false;
        }
    }
    // Only the part after the 26-character prefix is compared with message.
    return text.compare(shape.size(), std::string::npos, message) == 0;
}

TEST(StoreNames, FixedTablesHoldTheirEntries) {
    struct Row {
        int index;
        const char* table;
    };
    // These rows spot-check entries from the start, middle and end of each list.
    for (Row row : {Row{0, "console"}, Row{5, "watchcfg"}, Row{10, "progkeyscfg"},
                    Row{12, "accounts"}, Row{19, "msoutlook"}}) {
        SCOPED_TRACE(row.index);
        EXPECT_STREQ(row.table, GetTableName(row.index));
    }
    for (Row row : {Row{0, "QueueSipPhone"}, Row{6, "Password"}, Row{16, "InitialSetup"},
                    Row{20, "Route_Enable"}, Row{36, "DialerWnd"}, Row{53, "dialed_number"},
                    Row{54, "ServerAddress"}, Row{65, "Secure_Connection"},
                    Row{66, "Update_Server"}, Row{67, "call_guid"}, Row{68, "msg_exchange_id"}}) {
        SCOPED_TRACE(row.index);
        EXPECT_STREQ(row.table, GetKeyName(row.index));
    }
    // An index outside a list gives an empty string rather than null: 20 is past the table list,
    // and -1 and 69 fall outside the keys 0 to 68.
    EXPECT_STREQ("", GetTableName(20));
    EXPECT_STREQ("", GetKeyName(-1));
    EXPECT_STREQ("", GetKeyName(69));
}

TEST(KeyValue, StringToIntReadsLikeStreamExtraction) {
    struct Row {
        const char* text;
        int value;
    };
    // Leading spaces are skipped, reading stops at the first non-digit ("19.5" gives 19), a plus
    // sign is accepted, and text with no digits gives 0.
    for (Row row : {Row{"4849", 4849}, Row{"  -12x", -12}, Row{"abc", 0}, Row{"", 0},
                    Row{"19.5", 19}, Row{"+3", 3}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.value, StringToInt(row.text));
    }
    EXPECT_EQ("-5", IntToString(-5));
}

class KeyValueRows : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = std::make_unique<SQLiteDatabase>(dir_.path + "/kv.db");
        db_->Execute("CREATE TABLE hudcfg (key TEXT PRIMARY KEY, value TEXT);");
    }
    void Put(const char* key, const char* value) {
        SQLiteStatement insert(*db_);
        insert.Sql(KeyValueInsertSql(kTableHudCfg));
        // A null value skips WriteKeyValue and binds a real SQL NULL, so the readers' null
        // handling can be checked.
        if (value == nullptr) {
            insert.BindString(1, key);
            insert.BindNull(2);
            insert.ExecuteAndFree();
        } else {
            WriteKeyValue(insert, key, value);
        }
    }
    TempDir dir_;
    std::unique_ptr<SQLiteDatabase> db_;
};

TEST_F(KeyValueRows, ReadersTakeOnlyTheirKeyAndReadNullAsEmpty) {
    Put("Username", nullptr);
    SQLiteStatement query(*db_);
    query.Sql(KeyValueSelectSql(kTableHudCfg));
    ASSERT_TRUE(query.FetchRow());
    std::string text = "before";
    int flag = 7;
    int number = 7;
    // When the key does not match, the reader returns false and leaves the output unchanged.
    EXPECT_FALSE(ReadStringValue(query, text, "key", "value", kKeyPassword));
    EXPECT_EQ("before", text);
    EXPECT_TRUE(ReadStringValue(query, text, "key", "value", kKeyUsername));
    EXPECT_EQ("", text);
    // The same NULL value reads as 0 for both the flag and the number.
    EXPECT_TRUE(ReadBoolValue(query, flag, "key", "value", kKeyUsername));
    EXPECT_EQ(0, flag);
    EXPECT_TRUE(ReadIntValue(query, number, "key", "value", kKeyUsername));
    EXPECT_EQ(0, number);
    // With index -1 the key name given after it is used, and the match is case-sensitive.
    EXPECT_FALSE(ReadIntValue(query, number, "key", "value", -1, "username"));  // case counts
    EXPECT_TRUE(ReadIntValue(query, number, "key", "value", -1, "Username"));
}

TEST_F(KeyValueRows, FlagIsOneOnlyForExactlyOne) {
    struct Row {
        const char* value;
        int flag;
    };
    // Only the exact text "1" gives 1. Each read still returns true, because the key matched.
    for (Row row : {Row{"1", 1}, Row{"0", 0}, Row{"2", 0}, Row{"true", 0}, Row{" 1", 0}}) {
        SCOPED_TRACE(row.value);
        // The table is cleared for every row so that the first fetched row is the one just
        // written.
        db_->Execute("DELETE FROM hudcfg;");
        Put("InitialSetup", row.value);
        SQLiteStatement query(*db_);
        query.Sql(KeyValueSelectSql(kTableHudCfg));
        ASSERT_TRUE(query.FetchRow());
        int flag = 9;
        EXPECT_TRUE(ReadBoolValue(query, flag, "key", "value", kKeyInitialSetup));
        EXPECT_EQ(row.flag, flag);
    }
}

TEST_F(KeyValueRows, RectangleStoresWidthAndHeightAndTakesMissingPiecesAsUnchanged) {
    Rect stored{10, 20, 310, 420};
    Put("MainWndPos", FormatRect(stored).c_str());
    Put("WatchWndPos", "5,6");
    // The text holds width and height: 310-10=300 and 420-20=400. Reading it back restores the
    // original corners.
    EXPECT_EQ("10,20,300,400", FormatRect(stored));
    SQLiteStatement query(*db_);
    query.Sql(KeyValueSelectSql(kTableHudCfg));
    Rect main{};
    Rect watch{1, 2, 3, 4};
    while (query.FetchRow()) {
        // The || stops at the first reader whose key matches the current row.
        ReadRectValue(query, main, "key", "value", -1, "MainWndPos") ||
            ReadRectValue(query, watch, "key", "value", -1, "WatchWndPos");
    }
    EXPECT_EQ(stored, main);
    // "5,6" supplies only the first two pieces, so the last two keep their earlier values 3 and 4.
    EXPECT_EQ((Rect{5, 6, 3, 4}), watch);
}

TEST(WriteLog, WritesNothingWithoutStreamThenOneStampedLinePerCall) {
    // With no stream installed, the first WriteLog call must produce no output.
    RemoveProcessLogStream(GetProcessLogStream());
    WriteLog("dropped %d\n", 1);  // no stream: nothing, no crash
    CapturedLog log;
    WriteLog("LoadGeneralSettings: SQL exception. %s\n", "boom");
    // A null format adds nothing, because the captured text must be exactly one stamped line.
    WriteLog(nullptr);
    std::string text = log.Text();
    EXPECT_TRUE(IsStampedLine(text, "LoadGeneralSettings: SQL exception. boom\n")) << text;
}

TEST(WriteLog, AMessageWithoutALineEndStillTakesALineOfItsOwn) {
    RemoveProcessLogStream(GetProcessLogStream());
    CapturedLog log;
    WriteLog("[CM] Start reconnect timer");
    // An empty message still gets a prefix and a line of its own.
    WriteLog("%s", "");
    WriteLog("[CM] Call: %d\n", 7);
    const std::string text = log.Text();
    const size_t first = text.find('\n');
    ASSERT_NE(std::string::npos, first) << text;
    // A line end is added to the first message, which lacks one.
    EXPECT_TRUE(IsStampedLine(text.substr(0, first + 1), "[CM] Start reconnect timer\n")) << text;
    const size_t second = text.find('\n', first + 1);
    ASSERT_NE(std::string::npos, second) << text;
    EXPECT_TRUE(IsStampedLine(text.substr(first + 1, second - first), "\n")) << text;
    EXPECT_TRUE(IsStampedLine(text.substr(second + 1), "[CM] Call: 7\n")) << text;
}

TEST(WriteLog, FirstInstalledStreamStays) {
    CapturedLog log;
    LogStream other(log.dir.path + "/other.log");
    // The second install is ignored, and the first stream stays in place.
    InstallProcessLogStream(&other);
    EXPECT_EQ(&log.stream, GetProcessLogStream());
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                WriteLog("writer %d line %d\n", t, i);
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    std::string text = log.Text();
    size_t lines = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        ASSERT_NE(std::string::npos, end);
        std::string one = text.substr(start, end + 1 - start);
        // Searching from offset 30, past the 26-character prefix, finds any second prefix that
        // interleaved writes would leave on one line.
        EXPECT_EQ(std::string::npos, one.find("-> ", 30)) << one;  // one prefix per line
        EXPECT_NE(std::string::npos, one.find("-> writer ")) << one;
        ++lines;
        start = end + 1;
    }
    // 4 threads times 50 calls gives 200 lines, with none lost or merged.
    EXPECT_EQ(200u, lines);
}

}  // namespace
