/*
 * Tests how WinProfile keeps accounts and profile folders on disk: GetAccounts creates the base
 * folder and the application database, CreateProfile adds an account and builds its folder of
 * databases, and LoadProfile opens the logged user's profile. Each case uses a temporary folder, a
 * captured log and the file-only key backend, set right after construction. Checks cover
 * owner-only permissions, which account counts as logged, how user names map to folder names that
 * stay inside the base folder, what recreating an existing folder does to old tables, and failures
 * to create a folder or open a file. A last case opens the default account at start up.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "profile/DefaultAccount.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"

namespace fs = std::filesystem;

namespace {

// Builds an account whose password is derived from the user name, with a fixed login time; logged
// decides whether it becomes the logged account.
ProfileAccount Account(const std::string& user, int logged) {
    ProfileAccount account;
    account.user = user;
    account.password = "secret-" + user;
    account.logged = logged;
    account.login_time = "01-02-2024 10:11:12";
    account.description = "test account";
    return account;
}

// Returns the permission bits of the path, or 0 when stat fails, so a missing file fails the
// comparisons instead of matching a mode.
unsigned Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777u) : 0u;
}

// Lists the database's own tables sorted by name, leaving out SQLite's internal sqlite_ tables so
// the lists compare exactly.
std::vector<std::string> Tables(SQLiteDatabase& db) {
    SQLiteStatement q(db);
    q.Sql(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER "
        "BY name;");
    std::vector<std::string> names;
    while (q.FetchRow()) {
        names.push_back(q.GetColumnString("name"));
    }
    return names;
}

TEST(WinProfile, FirstStartCreatesDefaultProfileWithOwnerOnlyFiles) {
    CapturedLog log;
    TempDir dir;
    const std::string base = dir.path + "/data/";
    WinProfile profile(base, &log.stream);
    profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
    // With no account yet, GetAccounts returns 0 but already creates the base folder as 0700 and
    // application.db as 0600; LoadProfile then fails and no config exists.
    EXPECT_EQ(0, profile.GetAccounts());
    EXPECT_TRUE(fs::exists(base + "application.db"));
    EXPECT_EQ(0700u, Mode(dir.path + "/data"));
    EXPECT_EQ(0600u, Mode(base + "application.db"));
    EXPECT_FALSE(profile.LoadProfile());
    EXPECT_EQ(nullptr, profile.GetConfig());

    // Created with logged 1, the account becomes the logged user, and its folder, the voicemail
    // folder and all three database files are owner-only.
    ASSERT_TRUE(profile.CreateProfile(Account("101", 1)));
    EXPECT_EQ(1, profile.GetAccounts());
    EXPECT_EQ("101", profile.GetLoggedUser());
    ASSERT_TRUE(profile.LoadProfile());
    ASSERT_NE(nullptr, profile.GetConfig());
    ASSERT_NE(nullptr, profile.GetHistoryManager());
    ASSERT_NE(nullptr, profile.GetContactStore());
    ASSERT_NE(nullptr, profile.GetDialRules());

    const std::string folder = base + "101";
    EXPECT_EQ(folder, profile.GetProfileFolder());
    EXPECT_EQ(folder + "/VoiceMailFiles", profile.GetVoiceMailFolder());
    EXPECT_EQ(folder + "/presencestatuses.cfg", profile.GetPresenceFilePath());
    EXPECT_EQ(0700u, Mode(folder));
    EXPECT_EQ(0700u, Mode(folder + "/VoiceMailFiles"));
    for (const char* file : {"config.db", "history.db", "contacts.db"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(0600u, Mode(folder + "/" + file));
    }
    // Both stores bear the profile's mark (table storeidentity).
    EXPECT_EQ((std::vector<std::string>{"generalcfg", "hudcfg", "ldapcfg", "routingcfg", "settings",
                                        "storeidentity", "watchcfg"}),
              Tables(*profile.GetConfigDb()));
    EXPECT_EQ((std::vector<std::string>{"calls", "historycfg", "messages", "storeidentity"}),
              Tables(*profile.GetHistoryDb()));
    // The contacts database starts with no tables at all.
    EXPECT_TRUE(Tables(*profile.GetContactsDb()).empty());
}

TEST(WinProfile, LastLoggedRowWinsAndUnknownLoggedUserFails) {
    CapturedLog log;
    TempDir dir;
    {
        WinProfile profile(dir.Base(), &log.stream);
        profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        // GetAccounts runs before CreateProfile, as in every case here, so the application
        // database is open first.
        profile.GetAccounts();
        ASSERT_TRUE(profile.CreateProfile(Account("alice", 1)));
        ASSERT_TRUE(profile.CreateProfile(Account("bob", 1)));
        ASSERT_TRUE(profile.CreateProfile(Account("carol", 0)));
    }
    {
        WinProfile profile(dir.Base(), &log.stream);
        profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        EXPECT_EQ(3, profile.GetAccounts());
        // Two accounts are stored as logged; the one created later counts as the logged user.
        EXPECT_EQ("bob", profile.GetLoggedUser());
        ASSERT_TRUE(profile.LoadProfile());
        EXPECT_EQ(dir.Base() + "bob", profile.GetProfileFolder());
        // Already open: succeeds without touching the folder again.
        EXPECT_TRUE(profile.OpenLoggedProfile());
    }
    {
        SQLiteDatabase db(dir.Base() + "application.db");
        // Clearing every logged flag in the file leaves no logged user, so LoadProfile fails even
        // with three accounts.
        db.Execute("UPDATE accounts SET logged=0;");
    }
    WinProfile profile(dir.Base(), &log.stream);
    profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
    EXPECT_EQ(3, profile.GetAccounts());
    EXPECT_EQ("", profile.GetLoggedUser());
    EXPECT_FALSE(profile.LoadProfile());
}

TEST(WinProfile, FolderNameOfAnyUserStaysInsideTheBaseFolder) {
    struct Row {
        std::string user;
        std::string folder;
    };
    const std::vector<Row> rows = {
        {"101", "101"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"", "%"},
        {"../../etc", "..%2F..%2Fetc"},
        {"a\\b", "a%5Cb"},
        {std::string("a\0b", 3), "a%00b"},
        {"100%", "100%25"},
        {"%2E%2E", "%252E%252E"},
        {"...", "..."},
    };
    // '/', '\', NUL and '%' are percent-escaped, and a name that is exactly "." or ".." has its
    // dots escaped, so no name can climb out of the base folder; "..." and dots inside longer
    // names stay. A literal '%' always becomes "%25", so the empty name's "%" can't collide with
    // an escaped name.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        EXPECT_EQ(row.folder, WinProfile::ProfileFolderName(row.user));
    }
    CapturedLog log;
    TempDir dir;
    const std::string base = dir.path + "/base/";
    WinProfile profile(base, &log.stream);
    profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
    profile.GetAccounts();
    ASSERT_TRUE(profile.CreateProfile(Account("../escape", 1)));
    profile.GetAccounts();
    ASSERT_TRUE(profile.LoadProfile());
    EXPECT_EQ(base + "..%2Fescape", profile.GetProfileFolder());
    // "../escape" lands at "..%2Fescape" inside the base folder and nothing appears beside it.
    EXPECT_FALSE(fs::exists(dir.path + "/escape"));
}

TEST(WinProfile, CreateProfileOnExistingFolderDropsOnlyTablesWithoutRows) {
    CapturedLog log;
    TempDir dir;
    {
        WinProfile profile(dir.Base(), &log.stream);
        profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        profile.GetAccounts();
        ASSERT_TRUE(profile.CreateProfile(Account("101", 1)));
        profile.GetAccounts();
        ASSERT_TRUE(profile.LoadProfile());
        SQLiteDatabase& config = *profile.GetConfigDb();
        // Rows go into standard tables, empty extra tables are added to config and contacts, and
        // one extra contacts table gets a row, all before this profile closes.
        config.Execute("INSERT INTO hudcfg VALUES ('Username', '555');");
        config.Execute("INSERT INTO settings VALUES ('MainWndState', '1');");
        config.Execute("CREATE TABLE console (x);");
        profile.GetHistoryDb()->Execute("INSERT INTO historycfg VALUES ('call_sort_order', '2');");
        profile.GetHistoryDb()->Execute("INSERT INTO calls (caller) VALUES ('x');");
        profile.GetContactsDb()->Execute("CREATE TABLE msoutlook (x);");
        profile.GetContactsDb()->Execute("CREATE TABLE ldap (x);");
        profile.GetContactsDb()->Execute("INSERT INTO ldap VALUES ('kept');");
    }
    WinProfile profile(dir.Base(), &log.stream);
    profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
    profile.GetAccounts();
    // Created again for the same user on the folder that already holds those files.
    ASSERT_TRUE(profile.CreateProfile(Account("101", 0)));
    auto count = [](SQLiteDatabase& db, const char* table) {
        SQLiteStatement q(db);
        q.Sql(std::string("SELECT count(*) AS n FROM ") + table + ";");
        q.FetchRow();
        return q.GetColumnInt("n");
    };
    // What the folder held stays; the empty tables of older versions go.
    EXPECT_EQ(1, count(*profile.GetConfigDb(), "hudcfg"));
    EXPECT_EQ(1, count(*profile.GetConfigDb(), "settings"));
    EXPECT_EQ(1, count(*profile.GetHistoryDb(), "historycfg"));
    EXPECT_EQ(1, count(*profile.GetHistoryDb(), "calls"));
    // messages held no rows yet is still there, as one of the history database's standard tables.
    EXPECT_EQ(0, count(*profile.GetHistoryDb(), "messages"));
    // Of the two extra contacts tables, only the one holding a row is kept.
    EXPECT_EQ((std::vector<std::string>{"ldap"}), Tables(*profile.GetContactsDb()));
    auto tables = Tables(*profile.GetConfigDb());
    EXPECT_EQ(tables.end(), std::find(tables.begin(), tables.end(), "console"));
    EXPECT_NE(tables.end(), std::find(tables.begin(), tables.end(), "watchcfg"));
}

TEST(WinProfile, UncreatableBaseFolderShowsMessageAndReadsNothing) {
    CapturedLog log;
    TempDir dir;
    const std::string blocker = dir.path + "/file";
    { std::ofstream(blocker) << "x"; }
    WinProfile profile(blocker + "/base/", &log.stream);
    profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
    std::vector<std::string> shown;
    // The sink collects the text that would be shown to the user.
    profile.SetMessageSink([&shown](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(0, profile.GetAccounts());
    // Where, and why.
    EXPECT_EQ((std::vector<std::string>{"Can't create profile in " + blocker +
                                        "/base/: Not a directory\n"}),
              shown);
    EXPECT_EQ(nullptr, profile.GetAppDb());
    // Without an application database, CreateProfile fails as well.
    EXPECT_FALSE(profile.CreateProfile(Account("101", 1)));
}

TEST(WinProfile, UnopenableConfigFileIsLoggedAndLeavesHandleEmpty) {
    CapturedLog log;
    TempDir dir;
    WinProfile profile(dir.Base(), &log.stream);
    profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
    profile.GetAccounts();
    fs::create_directories(dir.Base() + "101/config.db");  // a folder where the file should be
    ASSERT_TRUE(profile.CreateProfile(Account("101", 1)));
    // The config handle stays null and the error is logged, while the history database still
    // opens, so one unopenable file does not stop the profile's other stores.
    EXPECT_EQ(nullptr, profile.GetConfigDb());
    EXPECT_NE(nullptr, profile.GetHistoryDb());
    EXPECT_NE(std::string::npos, log.Text().find("ERROR on CreateConfigTables file: "));
}

}  // namespace

namespace {

// The default settings hold the same text as user and password; changing the password shows that
// the new account takes its password from the settings.
TEST(DefaultAccount, FirstStartOpensTheDefaultAccountWithItsPasswordSealed) {
    CapturedLog log;
    TempDir dir;
    DefaultAccountSettings settings;
    EXPECT_EQ("lumo", settings.user);
    EXPECT_EQ("lumo", settings.password);
    settings.password = "changed-default-pw";
    {
        WinProfile profile(dir.Base(), &log.stream);
        profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        ASSERT_TRUE(OpenProfileAtStartUp(profile, settings));
        EXPECT_EQ("lumo", profile.GetLoggedUser());
        ASSERT_EQ(1, profile.GetAccountCount());
        const ProfileAccount& account = profile.GetAccountList()[0];
        EXPECT_EQ("changed-default-pw", account.password);
        EXPECT_EQ(1, account.logged);
        // The login time is stamped at creation as 19 characters with '-' at index 2.
        EXPECT_EQ(19u, account.login_time.size());
        EXPECT_EQ('-', account.login_time[2]);
        EXPECT_EQ(HudConfig::kDefaultServerAddress,
                  profile.GetConfig()->GetHudConfig().serverAddress);
    }
    // The password never appears in plain form anywhere in application.db's bytes.
    EXPECT_EQ(std::string::npos,
              ReadWholeFile(dir.Base() + "application.db").find("changed-default-pw"));
    // The next start opens the same account without making another.
    WinProfile profile(dir.Base(), &log.stream);
    profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
    ASSERT_TRUE(OpenProfileAtStartUp(profile, settings));
    // The second start reuses the stored account, so the count stays 1.
    EXPECT_EQ(1, profile.GetAccountCount());
}

}  // namespace
