/*
 * Tests the window layout: the defaults and pane accessors of WinLayout, then its round trip
 * through the settings table of a profile's config database via SaveAppSettings and
 * LoadAppSettings. Two helpers read that table into a map and replace its contents, so each store
 * case seeds rows, resets the layout with SetDefaults and then loads, in that order, because a
 * load overwrites only what the rows name. Stored positions are left, top, width and height, while
 * the layout holds left, top, right and bottom. Further cases cover refused values, a failed save
 * that keeps the old rows, an exit that commits nothing unchanged, and a profile without a config
 * database.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

#include "ProfileFixture.h"
#include "history/CHistoryManager.h"
#include "profile/WinLayout.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/SlowDisk.h"

namespace {

// Returns every settings row keyed by its key; a later row with the same key would replace an
// earlier one in the map.
std::map<std::string, std::string> SettingsRows(WinProfile& profile) {
    SQLiteStatement q(*profile.GetConfigDb());
    q.Sql("SELECT key, value FROM settings;");
    std::map<std::string, std::string> rows;
    while (q.FetchRow()) {
        rows[q.GetColumnString("key")] = q.GetColumnString("value");
    }
    return rows;
}

// Empties the settings table, then inserts the given rows through one prepared statement; a null
// value binds SQL NULL so the loader's handling of NULL can be tested.
void PutRows(WinProfile& profile, const std::map<std::string, const char*>& rows) {
    SQLiteDatabase& db = *profile.GetConfigDb();
    db.Execute("DELETE FROM settings;");
    SQLiteStatement insert(db);
    insert.Sql("INSERT INTO settings (key, value) VALUES (?, ?);");
    for (const auto& [key, value] : rows) {
        insert.BindString(1, key);
        if (value != nullptr) {
            insert.BindString(2, value);
        } else {
            insert.BindNull(2);
        }
        insert.Execute();
        // Reset lets the same statement run again with the next row's bindings.
        insert.Reset();
    }
}

TEST(WinLayout, DefaultsOpenOnlyTheDialer) {
    WinLayout layout;
    // SetDefaults leaves showState alone, so the 3 set here is still 3 afterwards.
    layout.showState = 3;
    layout.SetDefaults();
    EXPECT_EQ(layout.mainRect, (Rect{50, 100, 850, 700}));
    EXPECT_EQ(layout.watchRect, (Rect{-1, -1, -1, -1}));
    EXPECT_EQ(layout.showState, 3);
    for (int pane = 0; pane < WinLayout::kPaneCount; ++pane) {
        SCOPED_TRACE(pane);
        bool dialer = pane == WinLayout::kDialerPane;
        EXPECT_EQ(layout.panes[pane].index, pane);
        EXPECT_EQ(layout.IsPaneOn(pane), dialer ? 1 : 0);
        EXPECT_EQ(layout.IsPaneActive(pane), dialer ? 1 : 0);
        // Only the dialer is on, active and docked at site 0; every other pane sits at -1, and
        // every pane rect is zeroed even though the caller's rect started at 1,1,1,1.
        EXPECT_EQ(layout.GetPaneSite(pane), dialer ? 0 : -1);
        Rect rect{1, 1, 1, 1};
        // GetPaneRect returns 1 and writes the rect for a valid pane; for a number out of range it
        // returns 0, as the next test shows.
        EXPECT_EQ(layout.GetPaneRect(pane, rect), 1);
        EXPECT_EQ(rect, Rect{});
    }
    EXPECT_EQ(layout.CountPanesOn(), 1);
    EXPECT_EQ(layout.FindPaneAtSite(0), WinLayout::kDialerPane);
    // FindPaneAtSite returns the first pane at the site: pane 0 is the first at -1 here, and with
    // no pane at site 5 the result is 8.
    EXPECT_EQ(layout.FindPaneAtSite(-1), 0);
    EXPECT_EQ(layout.FindPaneAtSite(5), 8);
}

TEST(WinLayout, PaneOperationsIgnoreNumbersOutOfRange) {
    WinLayout layout;
    layout.SetDefaults();
    WinLayout before = layout;
    // -1, 8 and 100 all lie outside the panes, so every setter leaves the panes untouched and the
    // getters answer 0 or -1.
    for (int pane : {-1, 8, 100}) {
        layout.SetPaneOn(pane, 1);
        layout.SetPaneActive(pane, 1);
        layout.SetPaneSite(pane, 3);
        layout.SetPaneRect(pane, 1, 2, 3, 4);
        Rect rect;
        EXPECT_EQ(layout.GetPaneRect(pane, rect), 0);
        EXPECT_EQ(layout.IsPaneOn(pane), 0);
        EXPECT_EQ(layout.GetPaneSite(pane), -1);
    }
    EXPECT_EQ(layout.panes, before.panes);
    layout.SetPaneSite(2, 3);
    layout.SetPaneSite(5, 3);
    // With two panes at site 3 the search answers with the lower number, 2.
    EXPECT_EQ(layout.FindPaneAtSite(3), 2);
}

TEST(WinLayoutStore, EmptyTableLeavesTheDefaults) {
    LoadedProfile profile;
    ASSERT_TRUE(profile.loaded);
    WinLayout defaults;
    defaults.SetDefaults();
    EXPECT_EQ(profile->GetLayout().mainRect, defaults.mainRect);
    EXPECT_EQ(profile->GetLayout().panes, defaults.panes);
    // Opening a profile writes no settings rows, so an empty table loads as the plain defaults.
    EXPECT_TRUE(SettingsRows(*profile).empty());
}

TEST(WinLayoutStore, SavedLayoutComesBackAfterRestart) {
    LoadedProfile profile;
    ASSERT_TRUE(profile.loaded);
    WinLayout& layout = profile->GetLayout();
    // Stored as "10,20,300,400": width 310-10=300 and height 420-20=400.
    layout.mainRect = Rect{10, 20, 310, 420};
    layout.watchRect = Rect{-5, 7, 95, 207};
    layout.showState = 3;
    layout.SetPaneOn(WinLayout::kHistoryPane, 1);
    layout.SetPaneSite(WinLayout::kHistoryPane, 2);
    layout.SetPaneRect(WinLayout::kHistoryPane, 1, 2, 301, 502);
    // A right and bottom above and left of the corner give negative sizes: {4,3,2,1} stores width
    // 2-4=-2 and height 1-3=-2.
    layout.SetPaneRect(WinLayout::kSmsPane, Rect{4, 3, 2, 1});
    layout.SetPaneSite(WinLayout::kSmsPane, 4);
    const WinLayout saved = layout;
    ASSERT_TRUE(profile->SaveAppSettings());

    auto rows = SettingsRows(*profile);
    // Three window rows plus four rows per pane (Pos, On, Active, Site) for eight panes make 35.
    EXPECT_EQ(rows.size(), 3u + 8u * 4u);
    EXPECT_EQ(rows["MainWndPos"], "10,20,300,400");
    EXPECT_EQ(rows["MainWndState"], "3");
    EXPECT_EQ(rows["WatchWndPos"], "-5,7,100,200");
    EXPECT_EQ(rows["HistoryWndPos"], "1,2,300,500");
    EXPECT_EQ(rows["HistoryWndOn"], "1");
    EXPECT_EQ(rows["HistoryWndActive"], "0");
    EXPECT_EQ(rows["HistoryWndSite"], "2");
    EXPECT_EQ(rows["SmsWndPos"], "4,3,-2,-2");
    EXPECT_EQ(rows["DialerWndActive"], "1");
    EXPECT_EQ(rows["SpeedDialWndSite"], "-1");

    profile.Reopen();
    ASSERT_TRUE(profile.loaded);
    const WinLayout& loaded = profile->GetLayout();
    // After Reopen the comparison covers the whole round trip, including the negative sizes
    // rebuilt from their rows.
    EXPECT_EQ(loaded.mainRect, saved.mainRect);
    EXPECT_EQ(loaded.watchRect, saved.watchRect);
    EXPECT_EQ(loaded.showState, saved.showState);
    EXPECT_EQ(loaded.panes, saved.panes);
}

TEST(WinLayoutStore, StoredRowsAndTheLoadRules) {
    struct Case {
        const char* name;
        std::map<std::string, const char*> rows;
        void (*check)(const WinLayout&);
    } cases[] = {
        {"width and height stored",
         {{"MainWndPos", "10,20,300,400"}},
         [](const WinLayout& l) {
             // "10,20,300,400" loads as right 10+300=310 and bottom 20+400=420.
             EXPECT_EQ(l.mainRect, (Rect{10, 20, 310, 420}));
         }},
        {"two numbers set left and top only",
         {{"MainWndPos", "5,6"}},
         [](const WinLayout& l) {
             // With only two numbers, left and top change while right and bottom keep the defaults
             // 850 and 700.
             EXPECT_EQ(l.mainRect, (Rect{5, 6, 850, 700}));
         }},
        {"extra numbers ignored",
         {{"WatchWndPos", "1,2,3,4,5,6"}},
         [](const WinLayout& l) {
             // Only the first four numbers count: right 1+3=4 and bottom 2+4=6.
             EXPECT_EQ(l.watchRect, (Rect{1, 2, 4, 6}));
         }},
        {"two active panes: only the first open one stays active",
         {{"HistoryWndActive", "1"},
          {"HistoryWndOn", "0"},
          {"ContactsWndActive", "1"},
          {"ContactsWndOn", "1"}},
         [](const WinLayout& l) {
             // History is marked active but is closed, so the first pane both active and open,
             // contacts, keeps the activity, and the dialer, active by default, loses it.
             EXPECT_EQ(l.IsPaneActive(WinLayout::kHistoryPane), 0);
             EXPECT_EQ(l.IsPaneActive(WinLayout::kContactsPane), 1);
             EXPECT_EQ(l.IsPaneActive(WinLayout::kDialerPane), 0);
         }},
        {"two active panes, none open: none active",
         {{"HistoryWndActive", "1"}, {"ContactsWndActive", "1"}, {"DialerWndOn", "0"}},
         [](const WinLayout& l) {
             for (int pane = 0; pane < WinLayout::kPaneCount; ++pane) {
                 // The dialer is switched off and both active panes are closed, so no pane may
                 // stay active.
                 EXPECT_EQ(l.IsPaneActive(pane), 0) << pane;
             }
         }},
        {"directory and speed dial never open together",
         {{"LDAPWndOn", "1"}, {"SpeedDialWndOn", "1"}},
         [](const WinLayout& l) {
             EXPECT_EQ(l.IsPaneOn(WinLayout::kLdapPane), 1);
             // LDAP and speed dial exclude each other; with both stored on, the LDAP pane wins.
             EXPECT_EQ(l.IsPaneOn(WinLayout::kSpeedDialPane), 0);
         }},
        {"NULL flag reads as 0, other text as 0",
         {{"DialerWndOn", nullptr}, {"SmsWndOn", "yes"}},
         [](const WinLayout& l) {
             EXPECT_EQ(l.IsPaneOn(WinLayout::kDialerPane), 0);
             // NULL and non-numeric text both turn a flag off, even for the dialer, which is on by
             // default.
             EXPECT_EQ(l.IsPaneOn(WinLayout::kSmsPane), 0);
         }},
        {"site and show state",
         {{"VoicemailWndSite", "3"}, {"MainWndState", "2"}},
         [](const WinLayout& l) {
             EXPECT_EQ(l.GetPaneSite(WinLayout::kVoicemailPane), 3);
             EXPECT_EQ(l.FindPaneAtSite(3), WinLayout::kVoicemailPane);
             EXPECT_EQ(l.showState, 2);
         }},
        {"keys compare exactly",
         {{"mainwndpos", "1,1,1,1"}, {"Other", "x"}},
         [](const WinLayout& l) {
             // Keys are matched case by case and unknown keys are skipped, so the default main
             // rect stays.
             EXPECT_EQ(l.mainRect, (Rect{50, 100, 850, 700}));
         }},
    };
    LoadedProfile profile;
    ASSERT_TRUE(profile.loaded);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutRows(*profile, c.rows);
        // Resetting before each load matters: rows of an earlier case are gone from the table, but
        // their values would otherwise linger in the layout.
        profile->GetLayout().SetDefaults();
        ASSERT_TRUE(profile->LoadAppSettings());
        c.check(profile->GetLayout());
    }
}

// Each row is loaded alone: a taken value changes the layout, while a refused one leaves the
// defaults and puts "key=value" in the log. Site 7 is taken but 77 and -2 are not; a left plus
// width of 2147483647 twice would overflow int and is refused, as are a width of 99999999 and a
// left of -40000, while -5,7,32767,-32767 loads.
TEST(WinLayoutStore, ValuesOutOfRangeAreRefusedToldAndNeverWrittenBack) {
    struct Row {
        const char* key;
        const char* value;
        bool taken;
    };
    const Row rows[] = {
        {"DialerWndSite", "77", false},
        {"HistoryWndSite", "-2", false},
        {"MessengerWndSite", "7", true},
        {"MainWndPos", "2147483647,0,2147483647,10", false},
        {"WatchWndPos", "10,10,99999999,200", false},
        {"ContactsWndPos", "-40000,0,300,200", false},
        {"VoicemailWndPos", "-5,7,32767,-32767", true},
    };
    LoadedProfile profile;
    ASSERT_TRUE(profile.loaded);
    WinLayout defaults;
    defaults.SetDefaults();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        PutRows(*profile, {{row.key, row.value}});
        profile->GetLayout().SetDefaults();
        ASSERT_TRUE(profile->LoadAppSettings());
        const bool changed = !(profile->GetLayout().mainRect == defaults.mainRect &&
                               profile->GetLayout().watchRect == defaults.watchRect &&
                               profile->GetLayout().panes == defaults.panes);
        EXPECT_EQ(changed, row.taken);
        const bool told =
            profile.log.Text().find(std::string(row.key) + "=" + row.value) != std::string::npos;
        EXPECT_EQ(told, !row.taken);
        // The exit's save writes what the layout holds, never the refused value.
        ASSERT_TRUE(profile->SaveAppSettings());
        EXPECT_EQ(SettingsRows(*profile)[row.key] == row.value, row.taken);
    }
    // A dialer stored at no site a pane can dock at stays where the defaults put it.
    PutRows(*profile, {{"DialerWndSite", "77"}, {"DialerWndOn", "1"}});
    profile->GetLayout().SetDefaults();
    ASSERT_TRUE(profile->LoadAppSettings());
    // Even stored as on, the dialer with the refused site 77 stays at site 0.
    EXPECT_EQ(profile->GetLayout().FindPaneAtSite(0), WinLayout::kDialerPane);
}

// A trigger aborts the insert of SmsWndSite partway through the save: the save returns false, the
// table still equals its earlier contents although mainRect changed, and the log names the failing
// insert step.
TEST(WinLayoutStore, FailedSaveKeepsTheOldRows) {
    LoadedProfile profile;
    ASSERT_TRUE(profile.loaded);
    ASSERT_TRUE(profile->SaveAppSettings());
    const auto before = SettingsRows(*profile);
    profile->GetConfigDb()->Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'SmsWndSite' "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    profile->GetLayout().mainRect = Rect{1, 2, 3, 4};
    EXPECT_FALSE(profile->SaveAppSettings());
    EXPECT_EQ(SettingsRows(*profile), before);
    EXPECT_NE(profile.log.Text().find("SaveAppSettings: Insert. "), std::string::npos);
}

// Every commit waits for the disk to take it, seconds each on a failing disk, and the exit saves
// the layout and the history's sort columns after the signal that ends the console: what the
// files hold already is not committed again, so such an exit still ends within seconds.
TEST(WinLayoutStore, TheExitCommitsNothingTheFilesHoldAlready) {
    TempDir dir;
    SlowDisk disk(dir.path);
    LoadedProfile profile(dir.Base());
    ASSERT_TRUE(profile.loaded);
    CHistoryManager& history = *profile->GetHistoryManager();
    ASSERT_TRUE(profile->SaveAppSettings());
    ASSERT_TRUE(history.SaveHistorySettings());
    // At least one sync must be seen, or the slow disk does not wrap the profile's files and the
    // counts below prove nothing.
    const int synced = disk.Syncs();
    ASSERT_GT(synced, 0) << "the slow disk saw none of the profile's files";

    profile.Reopen();
    ASSERT_TRUE(profile.loaded);
    CHistoryManager& again = *profile->GetHistoryManager();
    // The baseline is taken after reopening, so the syncs that opening itself causes do not count
    // against the saves.
    const int opened = disk.Syncs();
    EXPECT_TRUE(profile->SaveAppSettings());
    EXPECT_TRUE(again.SaveHistorySettings());
    EXPECT_EQ(opened, disk.Syncs()) << "what the files held was committed again";

    // A change is committed, and comes back.
    profile->GetLayout().showState = 3;
    EXPECT_TRUE(profile->SaveAppSettings());
    EXPECT_GT(disk.Syncs(), opened);
    EXPECT_EQ(SettingsRows(*profile)["MainWndState"], "3");
    // SortCalls(3, 1) changes the call list's sort, so the next history save must commit and store
    // 3 in historycfg.
    again.SortCalls(3, 1);
    const int sorted = disk.Syncs();
    EXPECT_TRUE(again.SaveHistorySettings());
    EXPECT_GT(disk.Syncs(), sorted);
    SQLiteStatement query(*profile->GetHistoryDb());
    query.Sql("SELECT value FROM historycfg WHERE value = '3';");
    EXPECT_TRUE(query.FetchRow()) << "the call list's sort column did not reach the file";
}

// No profile has been opened, so there is no config database and both calls return false.
TEST(WinLayoutStore, WithoutConfigDatabaseNothingHappens) {
    TempDir dir;
    WinProfile profile(dir.Base(), nullptr);
    EXPECT_FALSE(profile.SaveAppSettings());
    EXPECT_FALSE(profile.LoadAppSettings());
}

}  // namespace
