// OK in the settings after config.db was deleted, or another file renamed over it, while the
// console ran: the change goes into a new config.db of the profile's own, with every other
// setting the console holds, never into the file that took the name; the operator is told.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../store/ProfileFixture.h"
#include "profile/HudConfig.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "setup/ProfileSettingsStore.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/StoreStamp.h"
#include "support/ProfileDamage.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const std::string& path, const std::string& sql) {
    SQLiteDatabase reader(path, SQLITE_OPEN_READONLY);
    SQLiteStatement query(reader);
    query.Sql(sql);
    return query.FetchRow() ? query.GetColumnString(0) : std::string("<none>");
}

TEST(SettingsFileGone, AChangeGoesIntoANewFileOfTheProfilesOwnNeverIntoAnother) {
    // The three ways config.db is lost before the change is written: removed outright, or replaced
    // by a renamed file that holds another profile's settings or another program's table.
    enum class Loss { Deleted, OtherProfile, OtherProgram };
    struct Row {
        const char* what;
        Loss loss;
    };
    const Row rows[] = {
        {"deleted", Loss::Deleted},
        {"replaced by another profile's copy", Loss::OtherProfile},
        {"replaced by another program's database", Loss::OtherProgram},
    };
    // Each case builds its own LoadedProfile and message list.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LoadedProfile profile;
        ASSERT_TRUE(profile.loaded);
        std::vector<std::string> told;
        // Collects every message the profile gives the operator, so the check below can require
        // exactly one.
        profile->SetMessageSink([&told](const std::string& text) { told.push_back(text); });
        HudConfig& hud = profile->GetConfig()->GetHudConfig();
        hud.serverAddress = "10.1.2.3";
        hud.queueSipPhone = "101@pbx";
        hud.initialSetup = 0;
        hud.changed = 1;
        // The queue phone is saved here and never set again, so finding "101@pbx" at the end shows
        // that the new file carries settings the console held beyond the change.
        ASSERT_TRUE(profile->GetConfig()->SaveHudSettings());
        const std::string path = profile->GetProfileFolder() + "/config.db";
        // Kept so the end of the test can check that the new file's storeidentity names this
        // profile, not the one whose copy took the name.
        const std::string ownId = profile->GetProfileId();

        TempDir elsewhere;
        const std::string aside = elsewhere.Base() + "config.db";
        if (row.loss == Loss::OtherProfile) {
            LoadedProfile other(elsewhere.Base());
            HudConfig& theirs = other->GetConfig()->GetHudConfig();
            theirs.serverAddress = "10.7.7.7";
            theirs.changed = 1;
            ASSERT_TRUE(other->GetConfig()->SaveHudSettings());
            const std::string file = other->GetProfileFolder() + "/config.db";
            // The other profile is released before its file is moved, so its database is no longer
            // held when it is renamed.
            other.profile.reset();
            fs::rename(file, aside);
        } else if (row.loss == Loss::OtherProgram) {
            // A database with only an unrelated table.
            SQLiteDatabase other(aside);
            other.Execute("CREATE TABLE invoices (number INTEGER, amount REAL);");
        }
        std::string strangerBytes;
        if (row.loss == Loss::Deleted) {
            fs::remove(path);
        } else {
            // The stranger's bytes before the write, compared later to prove the kept copy was
            // never written into.
            strangerBytes = ReadWholeFile(aside);
            fs::rename(aside, path);
        }

        ProfileSettingsStore store(*profile, {});
        WinConfig next(*profile->GetConfig());
        next.GetHudConfig().initialSetup = 0;
        next.GetHudConfig().serverAddress = "10.4.4.4";
        next.GetHudConfig().changed = 1;
        SettingsWriteAnswer answer;
        // The answer is checked right after the call, so the test expects the callback to have run
        // by the time WriteChange returns.
        store.WriteChange(next, [&answer](const SettingsWriteAnswer& a) { answer = a; });
        EXPECT_TRUE(answer.saved) << answer.reason;
        EXPECT_EQ(answer.file, path);

        ASSERT_EQ(told.size(), 1u) << profile.log.Text();
        EXPECT_NE(told[0].find(path), std::string::npos) << told[0];
        // When the file was replaced, the file that took the name is set aside as exactly one kept
        // copy, and the message names its path. After a deletion, nothing is kept.
        const std::vector<std::string> kept = KeptCopiesOf(path);
        if (row.loss == Loss::Deleted) {
            EXPECT_NE(told[0].find("was deleted while the console ran"), std::string::npos);
            EXPECT_TRUE(kept.empty());
        } else {
            EXPECT_NE(told[0].find("was replaced by another file"), std::string::npos) << told[0];
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_NE(told[0].find(kept[0]), std::string::npos) << told[0];
            EXPECT_EQ(ReadWholeFile(kept[0]), strangerBytes) << "never written into";
        }
        // Text reopens path read-only, so these checks read what the file holds rather than the
        // profile's memory.
        EXPECT_EQ(Text(path, "SELECT value FROM hudcfg WHERE key='ServerAddress';"), "10.4.4.4");
        EXPECT_EQ(Text(path, "SELECT value FROM hudcfg WHERE key='InitialSetup';"), "0");
        EXPECT_EQ(Text(path, "SELECT value FROM hudcfg WHERE key='QueueSipPhone';"), "101@pbx");
        EXPECT_EQ(Text(path, "SELECT profile FROM storeidentity;"), ownId);
    }
}

}  // namespace
