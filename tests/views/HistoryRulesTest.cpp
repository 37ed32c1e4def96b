#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "callcontrol/DecodeHtmlEntities.h"
#include "controls/CXeScrollBarBase.h"
#include "history/CHistoryManager.h"
#include "lists/CallHistoryRows.h"
#include "lists/HistoryListColumns.h"
#include "lists/ScrollCommand.h"
#include "lists/ScrollRange.h"
#include "popups/HistoryInfoLines.h"
#include "popups/HistoryTexts.h"
#include "popups/HoverTracker.h"
#include "support/FrenchLocale.h"
#include "views/ViewsTestSupport.h"

namespace {

HistoryParty Party(const std::string& stored) {
    HistoryParty party;
    party.storedText = stored;
    party.Parse();
    return party;
}

CallHistoryRecord StoredCall(int type, int direction, const std::string& caller,
                             const std::string& callee) {
    CallHistoryRecord record;
    record.callType = type;
    record.direction = direction;
    record.caller = Party(caller);
    record.callee = Party(callee);
    record.startTime = 1700000000;  // 14-Nov-2023 22:13:20 UTC
    record.duration = 75;
    return record;
}

TEST(ScrollRange, HistoryListsAndContactsTree) {
    struct Row {
        int client, content, step;
        bool showWhenEqual;
        bool visible;
        int maximum;
    };
    const Row rows[] = {
        {200, 100, 16, false, false, 0},   // content fits
        {200, 200, 16, false, false, 0},   // exactly as high as the client: no bar
        {200, 320, 16, false, true, 320},  // whole rows
        {200, 328, 16, false, true, 328},  // a last half row is not more than half
        {200, 329, 16, false, true, 330},  // more than half a row: one pixel more
        {200, 350, 35, true, true, 350},   // ten contacts of 35 in a 200-pixel tree
        {200, 200, 35, true, true, 201},   // the tree shows its bar when content equals client
        {201, 200, 35, true, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.client << " / " << row.content);
        const ScrollRange range =
            ComputeScrollRange(row.client, row.content, row.step, row.showWhenEqual);
        EXPECT_EQ(row.visible, range.visible);
        EXPECT_EQ(row.maximum, range.maximum);
        EXPECT_EQ(row.visible ? row.client : 0, range.page);
    }
}

TEST(ScrollCommand, PositionsAreClampedAndEndsStay) {
    struct Row {
        int code, position, expected;
    };
    // minimum 0, limit 100, line 16, page 40, thumb at 77
    const Row rows[] = {
        {SB_LINEDOWN, 0, 16},   {SB_LINEDOWN, 90, 100},    {SB_LINEDOWN, 100, 100},
        {SB_LINEUP, 10, 0},     {SB_LINEUP, 0, 0},         {SB_PAGEDOWN, 70, 100},
        {SB_PAGEUP, 30, 0},     {SB_TOP, 50, 0},           {SB_BOTTOM, 50, 100},
        {SB_THUMBTRACK, 5, 77}, {SB_THUMBPOSITION, 5, 77}, {SB_ENDSCROLL, 33, 33},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "code " << row.code << " at " << row.position);
        EXPECT_EQ(row.expected, NextScrollPosition(row.code, row.position, 0, 100, 16, 40, 77));
    }
    EXPECT_EQ(2, WheelLines(240));
    EXPECT_EQ(0, WheelLines(100));
    EXPECT_EQ(-1, WheelLines(-130));
}

TEST(HistoryTexts, PartiesTimesAndSizes) {
    UseUtc();
    EXPECT_EQ("Ann 101", PartyText(Party("\"Ann\" 101@pbx")));
    EXPECT_EQ("101", PartyText(Party("101@pbx")));
    EXPECT_EQ("22:13:20", TimeOfDayText(1700000000));
    EXPECT_EQ("14-Nov-2023 22:13:20", DateTimeText(1700000000));
    EXPECT_EQ("Time error", DateTimeText(INT64_MAX));
    EXPECT_EQ("", TimeOfDayText(INT64_MAX));

    struct Row {
        int64_t bytes;
        const char* text;
    };
    const Row sizes[] = {{512, "512.0 B"},   {1024, "1024.0 B"},     {1025, "1.0 KB"},
                         {2048, "2.0 KB"},   {1048576, "1024.0 KB"}, {1048577, "1.0 MB"},
                         {3145728, "3.0 MB"}};
    FrenchLocale french;  // decimal comma and French month names, which the texts must ignore
    if (!french.Available()) {
        GTEST_LOG_(INFO) << "no French locale here; checked in the C locale only";
    }
    for (const Row& row : sizes) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(row.text, FaxSizeText(row.bytes));
    }
    EXPECT_EQ("14-Nov-2023 22:13:20", DateTimeText(1700000000));
}

TEST(HistoryTexts, APartyReadsAsAPersonWritesItAndKeepsItsWholeNameWhereItFits) {
    // The parties as the exchange and the messenger hand them over, each parsed as the panes
    // parse them; every character counts one here.
    const TextWidth measure = [](const std::string& text) { return static_cast<int>(text.size()); };
    struct Row {
        const char* stored;
        const char* whole;  // with room for everything
        const char* name;   // too narrow for the number too
    };
    const Row rows[] = {
        {"\"Bob Carter\" 202@pbx", "Bob Carter 202", "Bob Carter"},
        {"\"Mia Navarro\" <203@10.0.0.7>", "Mia Navarro 203", "Mia Navarro"},
        {"204@pbx", "204", "204"},
        {"\"Ana &amp; Luis &#233;\" 205", "Ana & Luis \xC3\xA9 205", "Ana & Luis \xC3\xA9"},
        {"\"&quot;Finn Gray&quot;\" 206", "Finn Gray 206", "Finn Gray"},
        {"\"\"Finn Gray\"\" <206@10.0.0.7>", "Finn Gray 206", "Finn Gray"},
        {"\"\" 207", "207", "207"},
        {"\"  \" 208@pbx", "208", "208"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        HistoryParty party;
        party.storedText = row.stored;
        party.Parse(&DecodeHtmlEntities);
        EXPECT_EQ(row.whole, PartyText(party));
        const int whole = measure(row.whole);
        EXPECT_EQ(row.whole, FitPartyText(party, whole, measure));
        EXPECT_EQ(row.whole, FitPartyText(party, whole + 20, measure));
        // One pixel short: the name alone, whole, and the pop-up tells the number.
        EXPECT_EQ(row.name, FitPartyText(party, whole - 1, measure));
        // Narrower than the name too: the name, which the cell then cuts short.
        EXPECT_EQ(row.name, FitPartyText(party, 1, measure));
    }
}

TEST(CallHistoryRows, ColourIconPartyAndNumberByType) {
    struct Row {
        int type, direction;
        ColorRef colour;
        int icon;
        const char* shown;   // the party column
        const char* number;  // double-click and drag
    };
    const Row rows[] = {
        {1, 1, kHistoryRedColour, kIconOutgoing, "Bob 202", "202"},
        {2, 1, kHistoryTextColour, kIconOutgoing, "Bob 202", "202"},
        {3, 0, kHistoryTextColour, kIconMissed, "101", "101"},
        {4, 0, kHistoryTextColour, kIconIncoming, "101", "101"},
        {5, 0, kHistoryRedColour, kIconIncoming, "101", "101"},
        {0, 0, kHistoryTextColour, kIconMissed, "101", "101"},
        {6, 1, kHistoryTextColour, kIconMissed, "101", "202"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const CallHistoryRecord record =
            StoredCall(row.type, row.direction, "101@pbx", "\"Bob\" 202@pbx");
        EXPECT_EQ(row.colour, CallRowColour(row.type));
        EXPECT_EQ(row.icon, CallTypeIconKey(row.type));
        EXPECT_EQ(row.shown, PartyText(CallRowParty(record)));
        EXPECT_EQ(row.number, CallRowNumber(record));
    }
    EXPECT_EQ(565, CallTypeIconPicture(kIconIncoming));
    EXPECT_EQ(566, CallTypeIconPicture(kIconMissed));
    EXPECT_EQ(567, CallTypeIconPicture(kIconOutgoing));
}

TEST(CallHistoryRows, TheAllViewShowsTheFullListEvenWithAFilteredListLeft) {
    CHistoryManager history(nullptr);
    for (int type : {1, 3, 4, 3}) {
        history.AddCall(StoredCall(type, type <= 2, "101@pbx", "202@pbx"));
    }
    history.SetCallFilter(CHistoryManager::kCallType3);
    EXPECT_EQ(2u, CallRowsOf(history).size());
    // A new missed call is stored but the filtered view shows it only once it is chosen again.
    history.AddCall(StoredCall(3, 0, "101@pbx", "202@pbx"));
    EXPECT_EQ(2u, CallRowsOf(history).size());
    history.SetCallFilter(CHistoryManager::kCallType3);
    EXPECT_EQ(3u, CallRowsOf(history).size());
    history.SetCallFilter(CHistoryManager::kAllCallTypes);
    EXPECT_EQ(5u, CallRowsOf(history).size());
}

TEST(HistoryListColumns, FlexibleColumnAndGaps) {
    HistoryListColumns calls(1, true);
    calls.Add(0, "CallType", 16);
    calls.Add(1, "Party", 80);
    calls.Add(2, "Time", 60);
    calls.Add(3, "Duration", 50);
    calls.FitToWidth(300);
    EXPECT_EQ(174, calls.Width(1));
    EXPECT_EQ(0, calls.Left(0));
    EXPECT_EQ(17, calls.Left(1));
    EXPECT_EQ(192, calls.Left(2));
    EXPECT_EQ(253, calls.Left(3));

    HistoryListColumns mail(0, false);
    mail.Add(0, "Party", 60);
    mail.Add(1, "Time", 50);
    mail.Add(2, "Duration", 60);
    mail.Add(3, "DownLoad", 17);
    mail.Add(4, "Delete", 17);
    mail.FitToWidth(250);
    EXPECT_EQ(106, mail.Width(0));
    EXPECT_EQ(216, mail.Left(3));
    EXPECT_EQ(250, mail.Right(4));
}

TEST(HoverTracker, RestingMovingAndLeaving) {
    HoverTracker hover;
    // Entering a row arms the timer; moving within it restarts it.
    EXPECT_EQ(HoverTracker::kStartTimer, hover.OnMove(7, false, false));
    EXPECT_EQ(HoverTracker::kStartTimer, hover.OnMove(7, false, false));
    EXPECT_EQ(7, hover.OnTimer(false));
    // The pop-up is open: moves in the row change nothing.
    EXPECT_EQ(HoverTracker::kNone, hover.OnMove(7, true, false));
    // Another row closes the pop-up and starts nothing with this move.
    EXPECT_EQ(HoverTracker::kClosePopup, hover.OnMove(8, true, false));
    EXPECT_FALSE(hover.Row());
    EXPECT_EQ(HoverTracker::kStartTimer, hover.OnMove(8, false, false));
    // Off every row: the pop-up closes and the timer stops.
    EXPECT_EQ(HoverTracker::kClosePopup | HoverTracker::kStopTimer,
              hover.OnMove(std::nullopt, false, false));
    EXPECT_FALSE(hover.Row());

    // A drag suppresses everything.
    EXPECT_EQ(HoverTracker::kNone, hover.OnMove(3, false, true));
    EXPECT_EQ(HoverTracker::kStartTimer, hover.OnMove(3, false, false));
    EXPECT_FALSE(hover.OnTimer(true));

    // Moving onto the pop-up itself does not close it; leaving to elsewhere does.
    EXPECT_EQ(HoverTracker::kClosePopup, hover.OnMove(4, false, false));  // leaves row 3
    EXPECT_EQ(HoverTracker::kStartTimer, hover.OnMove(4, false, false));
    EXPECT_EQ(HoverTracker::kNone, hover.OnLeave(true));
    EXPECT_EQ(HoverTracker::kClosePopup | HoverTracker::kStopTimer, hover.OnLeave(false));

    // A removed row is forgotten; another row's removal keeps the hover.
    hover.OnMove(5, false, false);
    EXPECT_FALSE(hover.Forget(6));
    EXPECT_TRUE(hover.Forget(5));
    EXPECT_FALSE(hover.Row());
}

std::vector<HistoryInfoLine> Lines(std::initializer_list<HistoryInfoLine> lines) {
    return lines;
}

// A party is told as the rows show it, by its name and number: the exchange's host in its address
// is no part of what the operator reads or dials.
TEST(HistoryInfoLines, CallLines) {
    UseUtc();
    EXPECT_EQ(Lines({{"Type:", "Incoming"},
                     {"Status:", "Missed"},
                     {"Caller:", "Ann", HistoryInfoLine::kPartyName},
                     {" ", "101", HistoryInfoLine::kPartyNumber},
                     {"Callee:", "202", HistoryInfoLine::kPartyNumber},
                     {"Date/Time:", "14-Nov-2023 22:13:20"},
                     {"Duration:", "0:01:15"}}),
              CallHistoryInfoLines(StoredCall(3, 0, "\"Ann\" 101@pbx", "202@pbx")));

    struct Row {
        int type;
        const char* status;
    };
    for (const Row& row : {Row{1, "Not answered"}, Row{5, "Not answered"}, Row{2, "Answered"},
                           Row{4, "Answered"}, Row{0, "Missed"}}) {
        SCOPED_TRACE(row.type);
        const auto lines = CallHistoryInfoLines(StoredCall(row.type, 1, "101@pbx", "202@pbx"));
        EXPECT_EQ("Outgoing", lines[0].value);
        EXPECT_EQ(row.status, lines[1].value);
    }
}

TEST(HistoryInfoLines, MessageLines) {
    UseUtc();
    MessageRecord message;
    message.direction = 1;
    message.deliveryStatus = 1;
    message.sender = Party("101@pbx");
    message.recipient = Party("\"Bob\" 202@pbx");
    message.time = 1700000000;
    message.body = "see www.example.com";
    EXPECT_EQ(Lines({{"Type:", "Outgoing"},
                     {"Status:", "Pending"},
                     {"Sender:", "101", HistoryInfoLine::kPartyNumber},
                     {"Recipient:", "Bob", HistoryInfoLine::kPartyName},
                     {" ", "202", HistoryInfoLine::kPartyNumber},
                     {"Date/Time:", "14-Nov-2023 22:13:20"},
                     {"Message:", "see www.example.com"}}),
              MessageHistoryInfoLines(message));
    // A name that kept the quotes it arrived with shows as the lists show it; one of blanks
    // only is no name.
    message.recipient = Party("\"\"Bob Carter\"\" 202@pbx");
    message.sender = Party("\"  \" 101@pbx");
    const auto quoted = MessageHistoryInfoLines(message);
    ASSERT_EQ(quoted.size(), 7u);
    EXPECT_EQ(quoted[2], (HistoryInfoLine{"Sender:", "101", HistoryInfoLine::kPartyNumber}));
    EXPECT_EQ(quoted[3],
              (HistoryInfoLine{"Recipient:", "Bob Carter", HistoryInfoLine::kPartyName}));
    message.deliveryStatus = 0;
    EXPECT_EQ("Not delivered", MessageHistoryInfoLines(message)[1].value);
    message.deliveryStatus = 2;
    EXPECT_EQ("Delivered", MessageHistoryInfoLines(message)[1].value);
}

TEST(HistoryInfoLines, VoiceMailLines) {
    UseUtc();
    VoiceMessage message;
    message.caller = Party("\"Ann\" 101@pbx");
    message.startTime = 1700000000;
    message.duration = 42;
    struct Row {
        int type, state;
        const char* typeText;
        const char* status;
        const char* lastLabel;
        const char* lastValue;
    };
    const Row rows[] = {
        {1, 0, "Voice", "New", "Duration:", "0:00:42"},
        {1, 1, "Voice", "Played", "Duration:", "0:00:42"},
        {2, 1, "FAX", "Read", "Size:", "2.0 KB"},
        {4, 1, "Video", "Read", "Duration:", "0:00:42"},
        {3, 1, "FAX", "Read", "Size:", "2.0 KB"},
        {0, 1, "", "", "Duration:", "0:00:42"},
        {1, 2, "Voice", "Voice", "Duration:", "0:00:42"},
    };
    message.size = 2048;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << "/" << row.state);
        message.type = row.type;
        message.state = row.state;
        const auto lines = VoiceMailInfoLines(message);
        ASSERT_EQ(6u, lines.size());
        EXPECT_EQ((HistoryInfoLine{"Type:", row.typeText}), lines[0]);
        EXPECT_EQ((HistoryInfoLine{"Status:", row.status}), lines[1]);
        EXPECT_EQ((HistoryInfoLine{"Caller:", "Ann", HistoryInfoLine::kPartyName}), lines[2]);
        EXPECT_EQ((HistoryInfoLine{" ", "101", HistoryInfoLine::kPartyNumber}), lines[3]);
        EXPECT_EQ((HistoryInfoLine{"Date/Time:", "14-Nov-2023 22:13:20"}), lines[4]);
        EXPECT_EQ((HistoryInfoLine{row.lastLabel, row.lastValue}), lines[5]);
    }
    message.caller = Party("101@pbx");
    EXPECT_EQ((HistoryInfoLine{"Caller:", "101", HistoryInfoLine::kPartyNumber}),
              VoiceMailInfoLines(message)[2]);
    EXPECT_EQ("Date/Time:", VoiceMailInfoLines(message)[3].label);
}

}  // namespace
