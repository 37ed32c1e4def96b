/*
 * Checks VoiceMailRows, the ordered store behind the voice-mail list, together with the free
 * functions that pick a row's icon, find the cell under a point, build a message's local file name
 * and word the deletion question. Rows are kept newest first, with equal start times in arrival
 * order, and an id is taken only once. The playing, download and pending-deletion marks are each
 * tested for how they are set, how they are refused when one is already held, and how they are
 * cleared when their row goes. Message and Ids below build each message with the same caller and
 * read back the row order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lists/VoiceMailRows.h"
#include "support/FrenchLocale.h"
#include "views/ViewsTestSupport.h"

namespace {

// Every message carries the same caller text; Parse splits it into a name and a number, which the
// deletion question below shows as "Ann 101".
VoiceMessage Message(int64_t id, int64_t start, int32_t type = VoiceMessage::kVoice) {
    VoiceMessage message;
    message.id = id;
    message.startTime = start;
    message.type = type;
    message.caller.storedText = "\"Ann\" 101@pbx";
    message.caller.Parse();
    return message;
}

// Ids in the order Get returns the rows, top row first.
std::vector<int64_t> Ids(const VoiceMailRows& rows) {
    std::vector<int64_t> ids;
    for (const auto& row : rows.Get()) {
        ids.push_back(row->message.id);
    }
    return ids;
}

TEST(VoiceMailRows, NewestFirstAndStableForEqualTimes) {
    VoiceMailRows rows;
    for (const VoiceMessage& message : {
             Message(1, 100),
             Message(2, 300),  // later, arrives later: above
             Message(3, 200),
             Message(4, 300),  // same time as 2: keeps its arrival order, below 2
             Message(5, 50),
         }) {
        rows.AddRows({message});
    }
    // Newest first: 300 before 200 before 100 before 50. The two rows at 300 keep arrival order,
    // so 2 sits above 4.
    EXPECT_EQ((std::vector<int64_t>{2, 4, 3, 1, 5}), Ids(rows));
    // A list of many sorts in the same way: equal times after the rows held, in arrival order.
    rows.AddRows({Message(6, 200), Message(7, 300), Message(8, 200), Message(9, 1000)});
    // 9 at 1000 goes on top. 7 joins the 300s after the held 2 and 4. 6 and 8 join the 200s after
    // the held 3, in the order they came.
    EXPECT_EQ((std::vector<int64_t>{9, 2, 4, 7, 3, 6, 8, 1, 5}), Ids(rows));
    // Id 99 has no row and is ignored; ids that are found get the given state.
    rows.SetRowStates({{6, 1}, {8, 1}, {99, 1}});
    EXPECT_EQ(1, rows.Find(6)->message.state);
    EXPECT_EQ(1, rows.Find(8)->message.state);
    EXPECT_EQ(0, rows.Find(3)->message.state);
    // The count returned is the number of rows actually removed.
    EXPECT_EQ(4u, rows.RemoveRows({6, 7, 8, 9}));

    // Row 9 is gone by now, so its state is dropped and FindRow reports no row.
    rows.SetRowStates({{3, 1}, {9, 1}});
    VoiceMessage found;
    // FindRow copies the row's message into found and returns false when the id is absent.
    ASSERT_TRUE(rows.FindRow(3, found));
    EXPECT_EQ(1, found.state);
    EXPECT_FALSE(rows.FindRow(9, found));
    EXPECT_EQ(1u, rows.RemoveRows({4}));
    // Removing an id a second time removes nothing and returns 0.
    EXPECT_EQ(0u, rows.RemoveRows({4}));
    EXPECT_EQ((std::vector<int64_t>{2, 3, 1, 5}), Ids(rows));
}

// An id names one message: a message whose id a row holds already is not taken again, however it
// comes (the exchange's lists are taken so), and then playing, downloading and deleting it all
// concern that one row. A deleted message leaves no row behind with its id, nor its marks.
TEST(VoiceMailRows, AnIdNamesOneRowHoweverItComes) {
    // Each case adds message 7 twice, with start times 100 and then 200, by a different path.
    struct Row {
        const char* how;
        void (*add)(VoiceMailRows& rows);
    };
    const Row rows[] = {
        {"twice in one list",
         [](VoiceMailRows& r) {
             r.AddRows({Message(7, 100), Message(8, 50), Message(7, 200)});
         }},
        {"one by one",
         [](VoiceMailRows& r) {
             r.AddRows({Message(7, 100)});
             r.AddRows({Message(8, 50)});
             r.AddRows({Message(7, 200)});
         }},
        {"again in a later list",
         [](VoiceMailRows& r) {
             r.AddRows({Message(7, 100)});
             r.AddRows({Message(7, 200), Message(8, 50)});
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        VoiceMailRows list;
        row.add(list);
        EXPECT_EQ(Ids(list), (std::vector<int64_t>{7, 8}));
        // The later copy of 7, at 200, is dropped rather than replacing the row, so the row keeps
        // start 100.
        EXPECT_EQ(list.Find(7)->message.startTime, 100) << "the first one stays";
        // A list of known messages only, or of none, changes no row: nothing is fitted again.
        const uint64_t changes = list.Changes();
        list.AddRows({Message(7, 300), Message(8, 50)});
        list.AddRows({});
        EXPECT_EQ(list.Changes(), changes);
        // Row 7 gets a download mark and a playing mark before it is removed, so the checks below
        // see that both go with it.
        ASSERT_TRUE(list.BeginDownload(7));
        EXPECT_TRUE(list.SetActiveRow(1, 7));
        EXPECT_EQ(list.RemoveRows({7}), 1u);
        EXPECT_EQ(list.Find(7), nullptr);
        EXPECT_EQ(list.Downloading(), std::nullopt);
        EXPECT_EQ(list.RemoveRows({7}), 0u);
        EXPECT_EQ(Ids(list), (std::vector<int64_t>{8}));
    }
}

// Rows taken one list of one at a time, onto few or many, stay newest first, and equal times keep
// their arrival order. (What taking a mailbox of 10,000 costs is bench_bulk's to measure.)
TEST(VoiceMailRows, RowsTakenOneByOneStayNewestFirstInArrivalOrder) {
    // held rows are added first, then added rows whose start times come from start(i). Ids rise
    // with arrival in both phases.
    struct Row {
        const char* what;
        int held;
        int added;
        int64_t (*start)(int i);
    };
    // The cases put each new row on top, at the bottom, scattered through 4000 held rows (times
    // 0..4999 among 0..6999), and all on one time shared with none of the held rows.
    const Row rows[] = {
        {"newest last", 0, 2000, [](int i) -> int64_t { return 1000 + i; }},
        {"newest first", 0, 2000, [](int i) -> int64_t { return 100000 - i; }},
        {"scattered onto many", 4000, 2000, [](int i) -> int64_t { return (i * 7919) % 5000; }},
        {"all at one time", 1000, 1000, [](int) -> int64_t { return 500; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        VoiceMailRows list;
        for (int i = 0; i < row.held; ++i) {
            // Held times are spread as (i * 104729) % 7000, which gives values from 0 to 6999.
            list.AddRows({Message(i, (i * 104729) % 7000)});
        }
        for (int i = 0; i < row.added; ++i) {
            list.AddRows({Message(row.held + i, row.start(i))});
        }
        const auto total = static_cast<size_t>(row.held + row.added);
        ASSERT_EQ(list.Get().size(), total);
        // Every neighbouring pair must have non-increasing times, and on a tie the lower id, which
        // arrived earlier, must sit above.
        for (size_t i = 1; i < total; ++i) {
            const VoiceMessage& above = list.Get()[i - 1]->message;
            const VoiceMessage& below = list.Get()[i]->message;
            ASSERT_GE(above.startTime, below.startTime) << i;
            if (above.startTime == below.startTime) {
                ASSERT_LT(above.id, below.id) << i;
            }
        }
    }
}

TEST(VoiceMailRows, PlayingMarksRepaintOnlyWhenTheyChange) {
    VoiceMailRows rows;
    rows.AddRows({Message(1, 100), Message(2, 200)});
    // SetActiveRow returns true only when it changes a mark. Repeating the same call, or naming an
    // id with no row, returns false.
    EXPECT_TRUE(rows.SetActiveRow(1, 2));
    EXPECT_FALSE(rows.SetActiveRow(1, 2));
    EXPECT_FALSE(rows.SetActiveRow(1, 9));
    // The call naming the absent id 9 did not clear row 2's mark.
    EXPECT_EQ(1, rows.Find(2)->playing);
    EXPECT_TRUE(rows.SetActiveRow(0, 2));
    EXPECT_FALSE(rows.SetActiveRow(0, 2));
    EXPECT_EQ(0, rows.Find(2)->playing);
}

TEST(VoiceMailRows, RemovedRowsTakeTheirMarksAlong) {
    VoiceMailRows rows;
    for (int64_t id : {1, 2, 3}) {
        rows.AddRows({Message(id, id * 100)});
    }
    ASSERT_TRUE(rows.BeginDownload(2));
    // Removing another row leaves the download mark on row 2.
    rows.RemoveRows({1});
    EXPECT_EQ(2, rows.Downloading());
    rows.RemoveRows({2});
    EXPECT_FALSE(rows.Downloading());

    ASSERT_TRUE(rows.BeginDownload(3));
    // Clearing all rows ends the download mark as well.
    rows.ClearRows();
    EXPECT_FALSE(rows.Downloading());

    // A list at a time: the rows named go, and the download mark with its row.
    rows.AddRows({Message(4, 400), Message(5, 500), Message(6, 600), Message(7, 700)});
    ASSERT_TRUE(rows.BeginDownload(5));
    EXPECT_EQ(0u, rows.RemoveRows({9}));
    // Of 4, 6 and 9 only the two present rows count. The row being downloaded, 5, stays marked.
    EXPECT_EQ(2u, rows.RemoveRows({4, 6, 9}));
    EXPECT_EQ(5, rows.Downloading());
    EXPECT_EQ((std::vector<int64_t>{7, 5}), Ids(rows));
    EXPECT_EQ(1u, rows.RemoveRows({5}));
    EXPECT_FALSE(rows.Downloading());
}

TEST(VoiceMailRows, TheDownloadMarkBlocksOthersAndAlwaysEnds) {
    VoiceMailRows rows;
    rows.AddRows({Message(1, 100), Message(2, 200)});
    ASSERT_TRUE(rows.BeginDownload(1));
    // Only one download at a time. A second request for the row already downloading is also
    // refused.
    EXPECT_FALSE(rows.BeginDownload(2));  // one download at a time
    EXPECT_FALSE(rows.BeginDownload(1));
    // The animation runs 1, 2, 0, 1 ...
    EXPECT_EQ(1, rows.Tick());
    EXPECT_EQ(2, rows.Tick());
    EXPECT_EQ(0, rows.Tick());
    // The file was seen on disk at the last paint: the next tick ends the mark.
    rows.Find(1)->message.filePresent = 1;
    // Once the row's file is seen, the next Tick returns false, drops the mark and resets the
    // frame to 0.
    EXPECT_FALSE(rows.Tick());
    EXPECT_FALSE(rows.Downloading());
    EXPECT_EQ(0, rows.Frame());

    // No end is ever reported: the mark still goes after the tick limit.
    ASSERT_TRUE(rows.BeginDownload(2));
    // Without a file, Tick keeps returning true for exactly kDownloadTickLimit ticks. The tick
    // after that ends the mark.
    for (int tick = 0; tick < VoiceMailRows::kDownloadTickLimit; ++tick) {
        ASSERT_TRUE(rows.Tick()) << tick;
    }
    EXPECT_FALSE(rows.Tick());
    // After the limit ends a download, a new one may begin. EndDownload ends it at once.
    EXPECT_TRUE(rows.BeginDownload(2));
    rows.EndDownload();
    EXPECT_FALSE(rows.Downloading());
    EXPECT_FALSE(rows.BeginDownload(9));  // no such row
}

TEST(VoiceMailRows, OneDeletionWaitsAtATime) {
    VoiceMailRows rows;
    rows.AddRows({Message(1, 100), Message(2, 200)});
    // An id of -1 stands for no pending deletion.
    EXPECT_EQ(-1, rows.PendingDeletion().id);
    EXPECT_TRUE(rows.RequestDeletion(1));
    // A second request is refused while one waits, until ClearPendingDeletion frees the slot.
    EXPECT_FALSE(rows.RequestDeletion(2));
    EXPECT_EQ(1, rows.PendingDeletion().id);
    rows.ClearPendingDeletion();
    EXPECT_TRUE(rows.RequestDeletion(2));
}

TEST(VoiceMailRows, DownloadCellIconsAndHitAreas) {
    VoiceMailRow voice;
    voice.message = Message(1, 100, VoiceMessage::kVoice);
    VoiceMailRow fax;
    fax.message = Message(2, 100, VoiceMessage::kFax);
    VoiceMailRow other;
    other.message = Message(3, 100, VoiceMessage::kVideo);
    using Icon = DownloadCellIcon;
    // With the first flag true, a voice row shows play, or stop while it plays. Fax shows its own
    // icon, and video shows none.
    EXPECT_EQ(Icon::kPlay, ChooseDownloadCellIcon(voice, true, true, false, 0));
    voice.playing = 1;
    EXPECT_EQ(Icon::kStop, ChooseDownloadCellIcon(voice, true, true, false, 0));
    EXPECT_EQ(Icon::kFax, ChooseDownloadCellIcon(fax, true, true, false, 0));
    EXPECT_EQ(Icon::kNone, ChooseDownloadCellIcon(other, true, true, false, 0));
    // With the second flag false the cell shows an animation frame instead, chosen by the last two
    // arguments. With the first flag false nothing shows.
    EXPECT_EQ(Icon::kFrame2, ChooseDownloadCellIcon(voice, true, false, false, 0));
    EXPECT_EQ(Icon::kFrame1, ChooseDownloadCellIcon(voice, true, false, true, 1));
    EXPECT_EQ(Icon::kNone, ChooseDownloadCellIcon(voice, false, false, true, 1));

    const Rect row{0, 40, 299, 56};
    struct Hit {
        int x, y;
        VoiceMailCell cell;
        bool hover;
    };
    // The row's stored rect, top 40 and bottom 56, minus the scroll of 20 gives 20..36. The bottom
    // edge is outside.
    const int scroll = 20;  // the row is drawn at 20..36
    // Text runs to x 264, but the hover area stops at 263. The download cell covers 265..281 and
    // the delete cell 282 onward. y 45, inside the unscrolled rect, misses.
    const Hit hits[] = {
        {10, 25, VoiceMailCell::kText, true},       {263, 25, VoiceMailCell::kText, true},
        {264, 25, VoiceMailCell::kText, false},     {265, 25, VoiceMailCell::kDownload, false},
        {281, 25, VoiceMailCell::kDownload, false}, {282, 25, VoiceMailCell::kDelete, false},
        {298, 35, VoiceMailCell::kDelete, false},   {298, 36, VoiceMailCell::kOutside, false},
        {10, 45, VoiceMailCell::kOutside, false},
    };
    for (const Hit& hit : hits) {
        SCOPED_TRACE(testing::Message() << hit.x << "," << hit.y);
        EXPECT_EQ(hit.cell, VoiceMailCellAt(row, scroll, hit.x, hit.y));
        EXPECT_EQ(hit.hover, InVoiceMailHoverArea(row, scroll, hit.x, hit.y));
    }
}

TEST(VoiceMailRows, LocalFileNameAndQuestionIgnoreTheLocale) {
    // UTC makes 1700000000 read as 14 Nov 2023 22:13:20 wherever the test runs.
    UseUtc();
    // While the French locale is active, month names and times must still come out in the C
    // locale's form.
    FrenchLocale french;
    if (!french.Available()) {
        GTEST_LOG_(INFO) << "no French locale here; checked in the C locale only";
    }
    struct Row {
        int32_t type;
        const char* name;
    };
    const Row rows[] = {
        {VoiceMessage::kVoice, "/vm/14-Nov-2023_22-13-20_mail7.wav"},
        {VoiceMessage::kFax, "/vm/14-Nov-2023_22-13-20_mail7.tif"},
        {VoiceMessage::kFax | VoiceMessage::kVoice, "/vm/14-Nov-2023_22-13-20_mail7.tif"},
        {VoiceMessage::kVideo, "/vm/14-Nov-2023_22-13-20_mail7."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        std::string path;
        ASSERT_TRUE(VoiceMailLocalPath("/vm", Message(7, 1700000000, row.type), path));
        EXPECT_EQ(row.name, path);
    }
    std::string path;
    // A start time with no calendar date, or an empty folder, yields no path.
    EXPECT_FALSE(VoiceMailLocalPath("/vm", Message(7, INT64_MAX), path));
    EXPECT_FALSE(VoiceMailLocalPath("", Message(7, 1700000000), path));

    EXPECT_EQ("Do you want to delete selected voice mail?\nFrom: Ann 101\nTime: 22:13:20",
              DeleteQuestion(Message(7, 1700000000)));
    // Without a name only the number is shown, and a start time that cannot be read shows as N/A.
    VoiceMessage unnamed = Message(7, INT64_MAX);
    unnamed.caller.name.clear();
    EXPECT_EQ("Do you want to delete selected voice mail?\nFrom: 101\nTime: N/A",
              DeleteQuestion(unnamed));
}

}  // namespace
