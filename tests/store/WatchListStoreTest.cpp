/*
 * Checks the watch-list table of a profile's configuration database. Entries are built in memory,
 * written by a full rewrite or by single-row renames, picture updates and swaps, then read back
 * into the HUD configuration to check order, names, types and pictures. SaveList raises the
 * list-changed flag before each rewrite, and LoadList empties the list before reading, so each
 * load shows only what the table holds. Failure cases add SQLite triggers that abort chosen
 * statements. One test kills a child process partway through a swap.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "ProfileFixture.h"
#include "platform/Picture.h"

namespace {

// A watch-list entry with a picture of one colour and the given size.
WatchExtension Entry(const std::string& extension, const std::string& userName, int type,
                     uint32_t colour = 0, int width = 0, int height = 0) {
    WatchExtension entry;
    entry.extension = extension;
    entry.name = "Exchange " + extension;
    entry.type = type;
    // Only a non-empty userName marks the name as the operator's; entry 101 in the first test
    // relies on this to store an empty name column.
    if (!userName.empty()) {
        entry.userDisplayName = userName;
        entry.userNameSet = 1;
    }
    // A width of 0 means no picture. Otherwise a one-colour canvas is JPEG-encoded and the bytes
    // become the entry's picture; an EXPECT failure here is reported in the calling test, which
    // keeps running.
    if (width > 0) {
        auto canvas = Picture::Canvas(width, height, colour);
        std::vector<uint8_t> jpeg;
        std::string error;
        EXPECT_TRUE(canvas->EncodeJpeg(jpeg, error)) << error;
        EXPECT_EQ(1, entry.SetPictureFromMemory(jpeg.data(), jpeg.size(), Picture::Format::Jpeg));
    }
    return entry;
}

// The red channel of a picture's middle pixel: enough to tell the test colours apart.
int Red(const WatchExtension& entry) {
    // -1 stands for no picture, a value no colour byte can take.
    if (!entry.picture) {
        return -1;
    }
    // Shifting by 16 and masking with 0xFF takes bits 16 to 23. For 0xFF0000 that is 255 and for
    // 0x0000FF it is 0; JPEG loss moves them, so the tests use the bounds 200 and 60 instead of
    // exact values.
    return static_cast<int>(
        (entry.picture->PixelAt(entry.picture->Width() / 2, entry.picture->Height() / 2) >> 16) &
        0xFF);
}

class WatchListStore : public ProfileFixture {
protected:
    HudConfig& Hud() { return Config().GetHudConfig(); }
    // The flag is raised first because SaveWatchExtensionSettings is expected to act on it and
    // lower it once the table holds the list.
    void SaveList(std::vector<WatchExtension> entries) {
        Hud().watchExtensions = std::move(entries);
        Hud().watchListChanged = 1;
        Config().SaveWatchExtensionSettings();
    }
    void LoadList() {
        // Clearing first means the list asserted after a load holds only what the load produced.
        Hud().ClearWatchExtensions();
        Config().LoadWatchExtensionsSettings();
    }
    std::string NameColumn(const std::string& extension) {
        SQLiteStatement q(ConfigDb());
        q.Sql("SELECT name FROM watchcfg WHERE extension=?;");
        q.BindString(1, extension);
        return q.FetchRow() ? q.GetColumnString("name") : "<none>";
    }
};

// The 300x150 picture comes back as 100x50 while the 40x80 one keeps its size. "Reception" is
// stored with the [SetByUser] suffix and loads without it, and 101, given no user name, stores an
// empty name.
TEST_F(WatchListStore, RewriteAndLoadKeepOrderNamesTypesAndPictures) {
    SaveList({Entry("103", "Reception", 0, 0xFF0000, 300, 150), Entry("101", "", 1),
              Entry("102", "Desk", 3, 0x0000FF, 40, 80)});
    EXPECT_EQ(0, Hud().watchListChanged);
    EXPECT_EQ("Reception[SetByUser]", NameColumn("103"));
    EXPECT_EQ("", NameColumn("101"));
    LoadList();
    const auto& list = Hud().watchExtensions;
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ("103", list[0].extension);
    EXPECT_EQ("Reception", list[0].userDisplayName);
    EXPECT_EQ(1, list[0].userNameSet);
    EXPECT_EQ(0, list[0].type);
    EXPECT_EQ(100, list[0].picture->Width());
    EXPECT_EQ(50, list[0].picture->Height());
    EXPECT_GT(Red(list[0]), 200);
    EXPECT_EQ("101", list[1].extension);
    EXPECT_EQ(0, list[1].userNameSet);
    EXPECT_FALSE(list[1].picture);  // NULL picture; the rows after it still get theirs
    EXPECT_EQ(0, list[1].hasPicture);
    EXPECT_EQ("102", list[2].extension);
    EXPECT_EQ(3, list[2].type);
    ASSERT_TRUE(list[2].picture);
    EXPECT_EQ(1, list[2].hasPicture);
    EXPECT_LT(Red(list[2]), 60);
}

// Each case writes one raw row and loads it. A trailing [SetByUser] is removed and marks the name
// as set; "A[SetByUser]B[SetByUser]" loses only its last suffix, and a bare "[SetByUser]" gives an
// empty name that is still marked set. Any other non-empty name also counts as set, and only the
// empty string leaves userNameSet at 0.
TEST_F(WatchListStore, StoredNamesLoadAsTheOperatorGaveThem) {
    struct Row {
        const char* stored;
        const char* userName;
        int userNameSet;
    };
    const Row rows[] = {
        {"Boss[SetByUser]", "Boss", 1},
        {"Boss", "Boss", 1},
        {"", "", 0},
        {"A[SetByUser]B[SetByUser]", "A[SetByUser]B", 1},
        {"[SetByUser]", "", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        ConfigDb().Execute("DELETE FROM watchcfg;");
        SQLiteStatement insert(ConfigDb());
        insert.Sql("INSERT INTO watchcfg (extension, name, type) VALUES ('200', ?, 1);");
        insert.BindString(1, row.stored);
        insert.ExecuteAndFree();
        LoadList();
        ASSERT_EQ(1u, Hud().watchExtensions.size());
        EXPECT_EQ(row.userName, Hud().watchExtensions[0].userDisplayName);
        EXPECT_EQ(row.userNameSet, Hud().watchExtensions[0].userNameSet);
    }
}

// After the swap, 102 must come first with its own name, type and blue picture. 0101 follows with
// its quotes, semicolon and SQL text stored as plain text and its leading zero kept, and the log
// holds no SQL exception.
TEST_F(WatchListStore, SwapFollowsTheListWithHostileNamesAndLeadingZeros) {
    SaveList({Entry("0101", "O'Brien; DROP TABLE watchcfg; --", 1, 0xFF0000, 60, 60),
              Entry("102", "Desk \"two\"", 3, 0x0000FF, 60, 60), Entry("103", "", 0)});
    Hud().SwapWatchExtensions("0101", "102");
    Config().SaveSwappedExtensions("0101", "102");
    EXPECT_EQ(std::string::npos, log_.Text().find("SQL exception"));
    LoadList();
    const auto& list = Hud().watchExtensions;
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ("102", list[0].extension);
    EXPECT_EQ("Desk \"two\"", list[0].userDisplayName);
    EXPECT_EQ(3, list[0].type);
    EXPECT_LT(Red(list[0]), 60);
    EXPECT_EQ("0101", list[1].extension);
    EXPECT_EQ("O'Brien; DROP TABLE watchcfg; --", list[1].userDisplayName);
    EXPECT_GT(Red(list[1]), 200);
    EXPECT_EQ("103", list[2].extension);
}

TEST_F(WatchListStore, FailedSwapLeavesBothRows) {
    SaveList({Entry("101", "One", 1), Entry("102", "Two", 1)});
    // The trigger aborts any update that would give a row extension 102, so the stored swap fails
    // partway through. Both rows must keep their names, and no row may be left under the extension
    // "ToBeChanged".
    ConfigDb().Execute(
        "CREATE TRIGGER fail_swap BEFORE UPDATE ON watchcfg WHEN NEW.extension='102' BEGIN "
        "SELECT RAISE(ABORT, 'injected failure'); END;");
    Hud().SwapWatchExtensions("101", "102");
    Config().SaveSwappedExtensions("101", "102");
    EXPECT_NE(std::string::npos, log_.Text().find("SaveSwappedExtensions: SQL exception."));
    EXPECT_EQ("One[SetByUser]", NameColumn("101"));
    EXPECT_EQ("Two[SetByUser]", NameColumn("102"));
    EXPECT_EQ("<none>", NameColumn("ToBeChanged"));
}

// A crash anywhere in a swap leaves each card with its own name and picture: a child process swaps
// two cards and is killed as SQLite changes its k-th row, for every k until the swap runs to its
// end; the profile opened afterwards shows either the old order or the new one.
TEST_F(WatchListStore, SwapKilledAtAnyRowLeavesEachCardItsOwnPicture) {
    SaveList({Entry("101", "Red", 1, 0xFF0000, 60, 60), Entry("102", "Blue", 3, 0x0000FF, 60, 60),
              Entry("103", "", 0)});
    // The fixture's profile is closed before any child runs and is reopened with Open(false) only
    // after each child has ended.
    profile_.reset();
    bool finished = false;
    // killAt counts changed rows as SQLite reports them and rises by one per run until a child
    // completes its swap unkilled. That must happen within 20 rows, which the final EXPECT checks.
    for (int killAt = 1; killAt <= 20 && !finished; ++killAt) {
        SCOPED_TRACE("killed at changed row " + std::to_string(killAt));
        const ChildEnd end = RunInChild([this, killAt] {
            WinProfile profile(dir_.Base(), nullptr);
            profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
            profile.GetAccounts();
            if (!profile.LoadProfile()) {
                return false;
            }
            struct Countdown {
                int left;
            } countdown{killAt};
            // sqlite3_update_hook calls the callback for each row inserted, updated or deleted
            // through this connection; the countdown kills the process when the killAt-th change
            // is reported.
            sqlite3_update_hook(
                profile.GetConfigDb()->Handle(),
                [](void* state, int, const char*, const char*, sqlite3_int64) {
                    if (--static_cast<Countdown*>(state)->left == 0) {
                        KillThisProcess();
                    }
                },
                &countdown);
            profile.GetConfig()->GetHudConfig().SwapWatchExtensions("101", "102");
            return profile.GetConfig()->SaveSwappedExtensions("101", "102");
        });
        // With Failed ruled out, each run was either killed or finished; only Finished ends the
        // loop.
        ASSERT_NE(ChildEnd::Failed, end);
        finished = end == ChildEnd::Finished;

        Open(false);
        LoadList();
        const auto& list = Hud().watchExtensions;
        ASSERT_EQ(3u, list.size());
        // A killed swap must still show the old order, with 101 first, and a finished one the new
        // order. Either way, each card keeps its own name, type and picture.
        EXPECT_EQ(finished ? "102" : "101", list[0].extension);
        for (const WatchExtension& entry : list) {
            SCOPED_TRACE(entry.extension);
            if (entry.extension == "101") {
                EXPECT_EQ("Red", entry.userDisplayName);
                EXPECT_GT(Red(entry), 200);
            } else if (entry.extension == "102") {
                EXPECT_EQ("Blue", entry.userDisplayName);
                EXPECT_EQ(3, entry.type);
                EXPECT_LT(Red(entry), 60);
            } else {
                EXPECT_EQ("103", entry.extension);
                EXPECT_FALSE(entry.picture);
            }
        }
        profile_.reset();
    }
    EXPECT_TRUE(finished);
    Open(false);
}

// Each write returns whether the table holds what memory holds. It returns true with nothing
// changed and after a successful write. It returns false when the extension has no row, when a
// trigger refuses the statement, or when the config was built from nullptr.
TEST_F(WatchListStore, EveryWatchListWriteAnswersWhetherTheTableHoldsIt) {
    EXPECT_TRUE(Config().SaveWatchExtensionSettings());  // nothing changed: the table holds it
    SaveList({Entry("101", "One", 1, 0xFF0000, 20, 20), Entry("102", "Two", 1)});
    EXPECT_EQ(0, Hud().watchListChanged);
    EXPECT_TRUE(Config().UpdateWatchExtName("101", "Front", 0));
    EXPECT_TRUE(Config().UpdateWatchExtPicture("102"));
    Hud().SwapWatchExtensions("101", "102");
    EXPECT_TRUE(Config().SaveSwappedExtensions("101", "102"));

    // Not there: nothing is written, and the next full rewrite stores the entry.
    EXPECT_FALSE(Config().SaveSwappedExtensions("101", "999"));
    EXPECT_FALSE(Config().SaveSwappedExtensions("", "102"));
    EXPECT_FALSE(Config().UpdateWatchExtPicture("999"));
    Hud().watchExtensions.push_back(Entry("109", "New", 1));
    EXPECT_FALSE(Config().UpdateWatchExtName("109", "New", 0));
    EXPECT_EQ(1, Hud().watchListChanged);
    // Lowering the flag by hand shows that the picture update raises it on its own.
    Hud().watchListChanged = 0;
    EXPECT_FALSE(Config().UpdateWatchExtPicture("109"));
    EXPECT_EQ(1, Hud().watchListChanged);

    // Refused by the database: the old rows stay.
    ConfigDb().Execute(
        "CREATE TRIGGER refuse BEFORE UPDATE ON watchcfg BEGIN "
        "SELECT RAISE(ABORT, 'injected failure'); END;");
    EXPECT_FALSE(Config().UpdateWatchExtName("101", "Other", 0));
    EXPECT_FALSE(Config().UpdateWatchExtPicture("101"));
    Hud().SwapWatchExtensions("101", "102");
    EXPECT_FALSE(Config().SaveSwappedExtensions("101", "102"));
    // Updates are already refused; refusing deletes as well makes the full rewrite fail, leaving
    // the flag raised and 101's stored name as it was.
    ConfigDb().Execute(
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON watchcfg BEGIN "
        "SELECT RAISE(ABORT, 'injected failure'); END;");
    EXPECT_FALSE(Config().SaveWatchExtensionSettings());
    EXPECT_EQ(1, Hud().watchListChanged);
    EXPECT_EQ("One", NameColumn("101"));
    ConfigDb().Execute("DROP TRIGGER refuse_delete;");
    // Only the update trigger remains and the rewrite succeeds, so the rewrite issues no update;
    // it stores all three entries, 109 included.
    EXPECT_TRUE(Config().SaveWatchExtensionSettings());
    EXPECT_EQ(3, Count("watchcfg"));

    WinConfig detached(static_cast<const WinConfig*>(nullptr));
    detached.GetHudConfig().watchListChanged = 1;
    EXPECT_FALSE(detached.SaveWatchExtensionSettings());
}

// Restore 0 stores the name with the [SetByUser] suffix and leaves the flag at 0; restore 1
// ignores the given name and empties the column.
TEST_F(WatchListStore, RenameAndRestore) {
    SaveList({Entry("101", "", 1)});
    Config().UpdateWatchExtName("101", "Front desk", 0);
    EXPECT_EQ("Front desk[SetByUser]", NameColumn("101"));
    EXPECT_EQ(0, Hud().watchListChanged);
    Config().UpdateWatchExtName("101", "ignored", 1);
    EXPECT_EQ("", NameColumn("101"));

    // No row yet: nothing changes in the table, and the next rewrite stores the entry.
    Hud().watchExtensions.push_back(Entry("109", "New", 1));
    Config().UpdateWatchExtName("109", "New", 0);
    EXPECT_EQ("<none>", NameColumn("109"));
    EXPECT_EQ(1, Hud().watchListChanged);
    // The full rewrite takes 109 from memory, operator name included.
    Config().SaveWatchExtensionSettings();
    EXPECT_EQ("New[SetByUser]", NameColumn("109"));
}

// A picture set in memory reaches the table only through UpdateWatchExtPicture for that one
// extension, so the reload shows it on 102 and not on 101. Clearing it and updating again logs an
// invalid picture, yet the reload shows 102 without one. An unknown extension only logs.
TEST_F(WatchListStore, PictureUpdateStoresOrClearsOneRow) {
    SaveList({Entry("101", "", 1), Entry("102", "", 1)});
    WatchExtension* entry = Hud().FindWatchExtension("102");
    auto canvas = Picture::Canvas(20, 10, 0x00FF00);
    std::string error;
    ASSERT_EQ(1, entry->SetPictureFromImage(canvas.get(), error)) << error;
    Config().UpdateWatchExtPicture("102");
    LoadList();
    ASSERT_TRUE(Hud().watchExtensions[1].picture);
    EXPECT_FALSE(Hud().watchExtensions[0].picture);

    Hud().FindWatchExtension("102")->ClearPicture();
    Config().UpdateWatchExtPicture("102");
    EXPECT_NE(std::string::npos,
              log_.Text().find("UpdateWatchExtPicture. Invalid picture. Ext=102"));
    Config().UpdateWatchExtPicture("999");
    EXPECT_NE(std::string::npos,
              log_.Text().find("Error on UpdateWatchExtPicture: Extension 999 does not found"));
    LoadList();
    EXPECT_FALSE(Hud().watchExtensions[1].picture);
}

// A refused delete makes rewriting an empty list fail. Both rows stay, and the raised flag leaves
// the write to be retried; once the trigger is gone, the same save removes every row and lowers
// the flag.
TEST_F(WatchListStore, EmptyRewriteDeletesEveryRowAndFailedRewriteKeepsOldList) {
    SaveList({Entry("101", "", 1), Entry("102", "", 1)});
    ConfigDb().Execute(
        "CREATE TRIGGER fail_delete BEFORE DELETE ON watchcfg BEGIN "
        "SELECT RAISE(ABORT, 'injected failure'); END;");
    SaveList({});
    EXPECT_EQ(2, Count("watchcfg"));
    EXPECT_EQ(1, Hud().watchListChanged);
    EXPECT_NE(std::string::npos,
              log_.Text().find("SaveWatchExtensionSettings:  DeleteAll SQL exception. file: "));
    ConfigDb().Execute("DROP TRIGGER fail_delete;");
    Config().SaveWatchExtensionSettings();
    EXPECT_EQ(0, Count("watchcfg"));
    EXPECT_EQ(0, Hud().watchListChanged);
}

// The second 101 fails and is logged, yet the rewrite keeps the first 101, stores 102 and lowers
// the flag.
TEST_F(WatchListStore, DuplicateEntryIsSkippedAndTheRestStored) {
    SaveList({Entry("101", "First", 1), Entry("101", "Again", 1), Entry("102", "", 1)});
    EXPECT_EQ(2, Count("watchcfg"));
    EXPECT_EQ("First[SetByUser]", NameColumn("101"));
    EXPECT_EQ(0, Hud().watchListChanged);
    EXPECT_NE(std::string::npos, log_.Text().find("SaveWatchExtensionSettings:  SQL exception."));
}

}  // namespace
