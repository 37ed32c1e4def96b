/*
 * Tests how the profile's settings tables are saved and loaded, and how passwords in them and in
 * the account list are sealed with the profile key. Values are written through the config's Save
 * methods or planted with Put, then read back through Reopen, LoadSettings or Value. Triggers that
 * abort chosen statements show that a failed save keeps the old rows, the changed flag and memory.
 * Further cases kill a child at each step of writing the key file or plant a damaged key file.
 * After that, passwords must still be sealed and open after a restart, or a save that cannot seal
 * them must store nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ProfileFixture.h"
#include "platform/SecretCipher.h"
#include "store/KeyValue.h"

namespace {

using SettingsStore = ProfileFixture;

// With nothing stored, LoadSettings fills in defaults: user 101, port 4849, six entries in
// GetProgKeyList, LDAP port 389, and the default update server with a fixed path appended. A
// config with no profile cannot load.
TEST_F(SettingsStore, EmptyTablesLoadDefaults) {
    ASSERT_TRUE(Config().LoadSettings());
    const HudConfig& hud = Config().GetHudConfig();
    EXPECT_EQ("101", hud.username);
    EXPECT_EQ("", hud.password);
    EXPECT_EQ(HudConfig::kDefaultServerAddress, hud.serverAddress);
    EXPECT_EQ(4849, hud.serverPort);
    EXPECT_EQ(30, hud.requestTimeout);
    EXPECT_EQ(6, hud.userBorder);
    EXPECT_EQ(16, hud.parkBorder);
    EXPECT_EQ(13, hud.ownBorder);
    EXPECT_EQ(1, hud.initialSetup);
    EXPECT_TRUE(hud.watchExtensions.empty());
    EXPECT_EQ(0, Config().GetRoutingConfig().routeEnable);
    EXPECT_TRUE(Config().GetRoutingConfig().rules.empty());
    EXPECT_EQ(std::string(GeneralConfig::kDefaultUpdateServer) + "/dl/protected/Halyx_Update/",
              Config().GetGeneralConfig().updateServer);
    EXPECT_EQ(0, Config().GetGeneralConfig().userSet);
    EXPECT_EQ(6u, Config().GetProgKeyList().keys.size());
    EXPECT_EQ(389, Config().GetLdapConfig().serverPort);
    EXPECT_EQ(std::vector<std::string>{"cn"}, Config().GetLdapConfig().nameAttribute);
    EXPECT_FALSE(WinConfig(static_cast<WinProfile*>(nullptr)).LoadSettings());
}

// Saving writes 18 rows to hudcfg and lowers the flag. The password is stored sealed and reopening
// gives back the clear text, which neither the database file nor the log contains.
TEST_F(SettingsStore, ConnectionSettingsRoundTripWithPasswordSealed) {
    HudConfig& hud = Config().GetHudConfig();
    hud.username = "205";
    hud.password = "Sup3r-Secret-Pw";
    hud.serverAddress = "pbx.example.test";
    hud.serverPort = 5000;
    hud.secureConnection = 1;
    hud.requestTimeout = 12;
    hud.queueSipPhone = "205";
    hud.queueSipUser = "u205";
    hud.userBorder = 18;
    hud.cardType = 2;
    hud.initialSetup = 0;
    Config().GetRoutingConfig().routeEnable = 1;
    hud.changed = 1;
    Config().SaveHudSettings();
    EXPECT_EQ(0, hud.changed);
    EXPECT_EQ(18, Count("hudcfg"));
    EXPECT_TRUE(SecretCipher::IsSealed(Value("hudcfg", "Password")));

    Reopen();
    const HudConfig& loaded = Config().GetHudConfig();
    EXPECT_EQ("205", loaded.username);
    EXPECT_EQ("Sup3r-Secret-Pw", loaded.password);
    EXPECT_EQ("pbx.example.test", loaded.serverAddress);
    EXPECT_EQ(5000, loaded.serverPort);
    EXPECT_EQ(1, loaded.secureConnection);
    EXPECT_EQ(12, loaded.requestTimeout);
    EXPECT_EQ("u205", loaded.queueSipUser);
    EXPECT_EQ(18, loaded.userBorder);
    EXPECT_EQ(2, loaded.cardType);
    EXPECT_EQ(0, loaded.initialSetup);
    EXPECT_EQ(1, Config().GetRoutingConfig().routeEnable);
    profile_.reset();
    std::string file = ReadWholeFile(ConfigFile());
    EXPECT_EQ(std::string::npos, file.find("Sup3r-Secret-Pw"));
    EXPECT_EQ(std::string::npos, log_.Text().find("Sup3r-Secret-Pw"));
}

// Each stored value is range-checked as it loads, and a rejected one leaves the default.
// UserBorder keeps 18 but rejects 19 and -1; OwnBorder keeps 0; CardType keeps 2 but rejects 3.
// ServerPort rejects text, 0 and 70000 but keeps 65535. Secure_Connection "yes" reads as 0,
// Request_Timeout keeps -5 unchecked, and an unknown key is ignored.
TEST_F(SettingsStore, ConnectionRowsAreRangeCheckedAsRead) {
    struct Row {
        const char* key;
        const char* value;
        // A pointer to the HudConfig member a row checks, read with .* after the load.
        int HudConfig::*field;
        int expected;
    };
    const Row rows[] = {
        {"UserBorder", "19", &HudConfig::userBorder, 6},
        {"UserBorder", "-1", &HudConfig::userBorder, 6},
        {"UserBorder", "18", &HudConfig::userBorder, 18},
        {"OwnBorder", "0", &HudConfig::ownBorder, 0},
        {"CardType", "3", &HudConfig::cardType, 0},
        {"CardType", "2", &HudConfig::cardType, 2},
        {"ServerPort", "abc", &HudConfig::serverPort, 4849},
        {"ServerPort", "0", &HudConfig::serverPort, 4849},
        {"ServerPort", "70000", &HudConfig::serverPort, 4849},
        {"ServerPort", "65535", &HudConfig::serverPort, 65535},
        {"Request_Timeout", "-5", &HudConfig::requestTimeout, -5},
        {"Secure_Connection", "yes", &HudConfig::secureConnection, 0},
        {"InitialSetup", "0", &HudConfig::initialSetup, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        ConfigDb().Execute("DELETE FROM hudcfg;");
        // The server row matters to the InitialSetup case: the next test shows that without a
        // server, initialSetup reads as 1.
        Put("hudcfg", "ServerAddress", "pbx.lan");
        Put("hudcfg", row.key, row.value);
        Put("hudcfg", "Unknown_Key", "7");
        // Resetting to 1 before each load makes the InitialSetup row bring its 0 itself.
        Config().GetHudConfig().initialSetup = 1;
        ASSERT_TRUE(Config().LoadSettings());
        EXPECT_EQ(row.expected, Config().GetHudConfig().*row.field);
    }
}

// initialSetup loads as 0, and IsSetUp is true, only when a non-empty server address is stored and
// the stored flag is 0; a missing or empty server forces the flag to 1.
TEST_F(SettingsStore, AProfileWithoutAServerOfItsOwnIsNotSetUp) {
    struct Row {
        const char* what;
        const char* server;  // null: no row
        const char* initialSetup;
        int expected;
        bool setUp;
    };
    const Row rows[] = {
        {"set up with a server", "pbx.lan", "0", 0, true},
        {"no server row", nullptr, "0", 1, false},
        {"an empty server", "", "0", 1, false},
        {"the wizard never finished", "pbx.lan", "1", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ConfigDb().Execute("DELETE FROM hudcfg;");
        if (row.server != nullptr) {
            Put("hudcfg", "ServerAddress", row.server);
        }
        Put("hudcfg", "InitialSetup", row.initialSetup);
        Reopen();
        const HudConfig& hud = Config().GetHudConfig();
        EXPECT_EQ(hud.initialSetup, row.expected);
        EXPECT_EQ(hud.IsSetUp(), row.setUp);
    }
}

// The routing flag alone makes SaveHudSettings rewrite hudcfg from memory. That replaces the
// planted "old" user with the in-memory 101, stores Route_Enable and lowers both flags; a save
// with neither flag raised writes nothing.
TEST_F(SettingsStore, RoutingFlagAloneRewritesConnectionTableAndClearsBothFlags) {
    Put("hudcfg", "Username", "old");
    Config().GetRoutingConfig().routeEnable = 1;
    Config().GetRoutingConfig().changed = 1;
    Config().SaveHudSettings();
    EXPECT_EQ(0, Config().GetRoutingConfig().changed);
    EXPECT_EQ(0, Config().GetHudConfig().changed);
    EXPECT_EQ("101", Value("hudcfg", "Username"));
    EXPECT_EQ("1", Value("hudcfg", "Route_Enable"));
    Config().GetHudConfig().username = "not saved";
    Config().SaveHudSettings();  // no flag: nothing written
    EXPECT_EQ("101", Value("hudcfg", "Username"));
}

// The trigger aborts only the CardType insert, yet the whole rewrite is undone. Username stays 300
// across 18 rows, the flag stays 1, memory keeps 400, and the log carries the trigger's message;
// without the trigger the same save succeeds.
TEST_F(SettingsStore, FailedRewriteKeepsOldRowsFlagAndMemory) {
    Config().GetHudConfig().username = "300";
    Config().GetHudConfig().changed = 1;
    Config().SaveHudSettings();
    ASSERT_EQ("300", Value("hudcfg", "Username"));
    ConfigDb().Execute(
        "CREATE TRIGGER fail_insert BEFORE INSERT ON hudcfg WHEN NEW.key='CardType' BEGIN "
        "SELECT RAISE(ABORT, 'injected failure'); END;");
    Config().GetHudConfig().username = "400";
    Config().GetHudConfig().changed = 1;
    Config().SaveHudSettings();
    EXPECT_EQ("300", Value("hudcfg", "Username"));
    EXPECT_EQ(18, Count("hudcfg"));
    EXPECT_EQ(1, Config().GetHudConfig().changed);
    EXPECT_EQ("400", Config().GetHudConfig().username);
    EXPECT_NE(std::string::npos, log_.Text().find("SaveHudSettings: SQL exception. file: "));
    EXPECT_NE(std::string::npos, log_.Text().find("injected failure"));

    ConfigDb().Execute("DROP TRIGGER fail_insert;");
    Config().SaveHudSettings();
    EXPECT_EQ("400", Value("hudcfg", "Username"));
    EXPECT_EQ(0, Config().GetHudConfig().changed);
}

// Clear-text passwords load as given and are rewritten sealed during the load, other rows such as
// Base are kept, and the sealed value opens after a reopen.
TEST_F(SettingsStore, ClearPasswordsFromOlderFilesAreSealedOnLoad) {
    Put("hudcfg", "Password", "legacy-hud-pw");
    Put("ldapcfg", "Password", "legacy-ldap-pw");
    Put("ldapcfg", "Base", "dc=example");
    Reopen();
    EXPECT_EQ("legacy-hud-pw", Config().GetHudConfig().password);
    EXPECT_EQ("legacy-ldap-pw", Config().GetLdapConfig().password);
    EXPECT_EQ("dc=example", Config().GetLdapConfig().base);
    EXPECT_TRUE(SecretCipher::IsSealed(Value("hudcfg", "Password")));
    EXPECT_TRUE(SecretCipher::IsSealed(Value("ldapcfg", "Password")));
    EXPECT_EQ("dc=example", Value("ldapcfg", "Base"));
    profile_.reset();
    std::string file = ReadWholeFile(ConfigFile());
    EXPECT_EQ(std::string::npos, file.find("legacy-hud-pw"));
    EXPECT_EQ(std::string::npos, file.find("legacy-ldap-pw"));
    Open(false);
    EXPECT_EQ("legacy-hud-pw", Config().GetHudConfig().password);
}

// A sealed value opens only where it was sealed: the hudcfg password copied into ldapcfg loads as
// empty and is logged as not openable.
TEST_F(SettingsStore, SealedPasswordMovedToAnotherPlaceDoesNotOpen) {
    Config().GetHudConfig().password = "pw-one";
    Config().GetHudConfig().changed = 1;
    Config().SaveHudSettings();
    Put("ldapcfg", "Password", Value("hudcfg", "Password").c_str());
    Config().LoadLdapSettings();
    EXPECT_EQ("", Config().GetLdapConfig().password);
    EXPECT_NE(std::string::npos, log_.Text().find("ldapcfg/Password cannot be opened"));
}

// The update server is stored without its appended path and loaded with it. A stored row sets
// userSet to 1, and the save leaves one generalcfg row.
TEST_F(SettingsStore, UpdateServerAddressRoundTripsWithoutDownloadPath) {
    Config().LoadGeneralSettings();
    GeneralConfig& general = Config().GetGeneralConfig();
    general.changed = 1;
    Config().SaveHalyxSettings();
    EXPECT_EQ(GeneralConfig::kDefaultUpdateServer, Value("generalcfg", "Update_Server"));

    Put("generalcfg", "Update_Server", "https://updates.example.test");
    // Defaults are restored first, so the value checked comes from the load.
    Config().SetDefaults();
    Config().LoadGeneralSettings();
    EXPECT_EQ("https://updates.example.test/dl/protected/Halyx_Update/", general.updateServer);
    EXPECT_EQ(1, general.userSet);
    general.changed = 1;
    Config().SaveHalyxSettings();
    EXPECT_EQ(0, general.changed);
    EXPECT_EQ("https://updates.example.test", Value("generalcfg", "Update_Server"));
    EXPECT_EQ(1, Count("generalcfg"));
}

// A copy-constructed config shares the source's profile but takes initialSetup 1, an empty
// hudExtensions and a lowered general flag from construction. Assignment copies settings, flags,
// rules and the watch list, yet keeps the target's initialSetup, ownFullName and hudExtensions.
// Built from nullptr, a config has no profile and default values.
TEST_F(SettingsStore, AssignmentKeepsTargetsOwnStateAndCopiesTheRest) {
    WinConfig& live = Config();
    live.GetHudConfig().initialSetup = 0;
    live.GetHudConfig().ownFullName = "\"Own\" 101";
    live.GetHudConfig().hudExtensions.resize(2);
    live.GetGeneralConfig().changed = 1;

    WinConfig copy(live);
    EXPECT_EQ(live.GetProfile(), copy.GetProfile());
    EXPECT_EQ(1, copy.GetHudConfig().initialSetup);  // construction value, not copied
    EXPECT_TRUE(copy.GetHudConfig().hudExtensions.empty());
    EXPECT_EQ(0, copy.GetGeneralConfig().changed);

    copy.GetHudConfig().username = "777";
    copy.GetHudConfig().changed = 1;
    copy.GetHudConfig().initialSetup = 1;
    copy.GetHudConfig().ownFullName = "other";
    copy.GetLdapConfig().maxHits = 5;
    copy.GetLdapConfig().changed = 1;
    copy.GetRoutingConfig().rules.push_back(RoutingRule{"9", 1, "0", "", "out"});
    WatchExtension entry;
    entry.extension = "0101";
    copy.GetHudConfig().watchExtensions.push_back(entry);
    live = copy;
    EXPECT_EQ("777", live.GetHudConfig().username);
    EXPECT_EQ(1, live.GetHudConfig().changed);
    EXPECT_EQ(0, live.GetHudConfig().initialSetup);
    EXPECT_EQ("\"Own\" 101", live.GetHudConfig().ownFullName);
    EXPECT_EQ(2u, live.GetHudConfig().hudExtensions.size());
    EXPECT_EQ(1, live.GetGeneralConfig().changed);
    EXPECT_EQ(5, live.GetLdapConfig().maxHits);
    EXPECT_EQ(1, live.GetLdapConfig().changed);
    EXPECT_EQ(1u, live.GetRoutingConfig().rules.size());
    ASSERT_EQ(1u, live.GetHudConfig().watchExtensions.size());

    WinConfig fromNone(static_cast<const WinConfig*>(nullptr));
    EXPECT_EQ(nullptr, fromNone.GetProfile());
    EXPECT_EQ("101", fromNone.GetHudConfig().username);
}

// Account passwords in the application database are sealed. A clear one inserted by hand opens as
// given after a reopen and is sealed by it, so neither clear text remains in the file.
TEST_F(SettingsStore, AccountPasswordsAreSealedAndOlderClearOnesMigrated) {
    const std::string appDb = dir_.Base() + "application.db";
    {
        SQLiteStatement q(*profile_->GetAppDb());
        q.Sql("SELECT password FROM accounts;");
        ASSERT_TRUE(q.FetchRow());
        EXPECT_TRUE(SecretCipher::IsSealed(q.GetColumnString("password")));
    }
    profile_->GetAppDb()->Execute(
        "INSERT INTO accounts (user, password, logged) VALUES ('202', 'clear-202-pw', 0);");
    Reopen();
    ASSERT_EQ(2, profile_->GetAccountCount());
    EXPECT_EQ("account-secret-101", profile_->GetAccountList()[0].password);
    EXPECT_EQ("clear-202-pw", profile_->GetAccountList()[1].password);
    profile_.reset();
    std::string file = ReadWholeFile(appDb);
    EXPECT_EQ(std::string::npos, file.find("clear-202-pw"));
    EXPECT_EQ(std::string::npos, file.find("account-secret-101"));
    Open(false);
    EXPECT_EQ("clear-202-pw", profile_->GetAccountList()[1].password);
}

// The key file as a crash left it: every step of writing a new key file is killed in a child
// process, and an older version's crash left the file empty or with the start of a key. The
// profile opened afterwards stores its passwords sealed, and they open after a restart.
TEST(KeyFileCrash, PasswordsAreSealedWhateverStateACrashLeftTheKeyFileIn) {
    using Step = ProfileKeyStore::WriteStep;
    struct Case {
        const char* name;
        bool kill;
        Step step;
        const char* leftText;
    };
    // The killed cases stop the child at one write step each. The other two plant the file as an
    // older version's crash could have left it, and for those the log must report the key as
    // replaced.
    const Case cases[] = {
        {"killed with the temporary file made", true, Step::TemporaryCreated, nullptr},
        {"killed with the key written", true, Step::KeyWritten, nullptr},
        {"killed with the key flushed", true, Step::KeyFlushed, nullptr},
        {"killed with the file in place", true, Step::Renamed, nullptr},
        {"an older version left it empty", false, Step::Renamed, ""},
        {"an older version left the start of a key", false, Step::Renamed, "q2Lx9+/Vb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        TempDir dir;
        const std::string keyFile = dir.Base() + ProfileKeyStore::kKeyFileName;
        if (c.kill) {
            const ChildEnd end = RunInChild([&dir, &c] {
                ProfileKeyStore keys(dir.Base(), ProfileKeyStore::Backend::FileOnly);
                keys.SetWriteStepHook([&c](Step step) {
                    if (step == c.step) {
                        KillThisProcess();
                    }
                });
                SecretCipher::Key key{};
                std::string error;
                return keys.GetKey(key, error);
            });
            // Each kill case must end Killed, showing the hook fired at that step.
            ASSERT_EQ(ChildEnd::Killed, end);
        } else {
            std::ofstream(keyFile) << c.leftText;
        }

        {
            // A new profile is created with an account, and a HUD password is saved under whatever
            // key the store settles on; the braces close the profile before the reopen.
            WinProfile profile(dir.Base(), &log.stream);
            profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
            profile.GetAccounts();
            ProfileAccount account;
            account.user = "101";
            account.password = "account-pw";
            account.logged = 1;
            ASSERT_TRUE(profile.CreateProfile(account));
            profile.GetAccounts();
            ASSERT_TRUE(profile.LoadProfile());
            HudConfig& hud = profile.GetConfig()->GetHudConfig();
            hud.password = "exchange-pw";
            hud.changed = 1;
            EXPECT_TRUE(profile.GetConfig()->SaveHudSettings());
        }
        WinProfile reopened(dir.Base(), &log.stream);
        reopened.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
        ASSERT_EQ(1, reopened.GetAccounts());
        EXPECT_EQ("account-pw", reopened.GetAccountList()[0].password);
        ASSERT_TRUE(reopened.LoadProfile());
        EXPECT_EQ("exchange-pw", reopened.GetConfig()->GetHudConfig().password);

        // The key file holds a whole key, and no temporary copy of it is left behind.
        std::vector<std::string> names;
        // Exactly one file may start with the key file's name, so no temporary copy is left.
        for (const auto& item : std::filesystem::directory_iterator(dir.path)) {
            names.push_back(item.path().filename().string());
        }
        EXPECT_EQ(1, std::count_if(names.begin(), names.end(), [](const std::string& name) {
                      return name.rfind(ProfileKeyStore::kKeyFileName, 0) == 0;
                  }));
        EXPECT_EQ(45u, ReadWholeFile(keyFile).size());
        if (!c.kill) {
            EXPECT_NE(std::string::npos, log.Text().find("replaced by a new key"));
        }
    }
}

// A key file that held a key once but no longer does is kept, since passwords were sealed with
// it; a save that would store a password then stores nothing and says so.
TEST_F(SettingsStore, SavesThatCannotSealTheirPasswordStoreNothingAndSaySo) {
    // Once passwords are sealed, the key file is overwritten with text that is no key. A save
    // carrying a password then returns false and writes nothing: the old sealed password and port
    // 4849 remain, and the flag stays 1.
    Config().GetHudConfig().password = "first-pw";
    Config().GetHudConfig().changed = 1;
    ASSERT_TRUE(Config().SaveHudSettings());
    Config().GetLdapConfig().password = "ldap-pw";
    Config().GetLdapConfig().changed = 1;
    ASSERT_TRUE(Config().SaveLdapSettings());
    const std::string hudStored = Value("hudcfg", "Password");
    const std::string ldapStored = Value("ldapcfg", "Password");

    std::ofstream(dir_.Base() + ProfileKeyStore::kKeyFileName) << "this is no key at all\n";
    Reopen();
    HudConfig& hud = Config().GetHudConfig();
    hud.password = "second-pw";
    hud.serverPort = 5999;
    hud.changed = 1;
    EXPECT_FALSE(Config().SaveHudSettings());
    EXPECT_EQ(1, hud.changed);
    EXPECT_EQ(hudStored, Value("hudcfg", "Password"));
    EXPECT_EQ("4849", Value("hudcfg", "ServerPort"));
    Config().GetLdapConfig().password = "other-ldap-pw";
    Config().GetLdapConfig().changed = 1;
    EXPECT_FALSE(Config().SaveLdapSettings());
    EXPECT_EQ(ldapStored, Value("ldapcfg", "Password"));
    EXPECT_NE(std::string::npos, log_.Text().find("SaveHudSettings: not stored"));

    // Without a password nothing needs the key.
    hud.password.clear();
    EXPECT_TRUE(Config().SaveHudSettings());
    EXPECT_EQ("", Value("hudcfg", "Password"));
    EXPECT_EQ("5999", Value("hudcfg", "ServerPort"));
}

// Saves with nothing changed return true. A refused insert returns false and keeps the flag, and
// the same save succeeds once the trigger is dropped. A config built from nullptr returns false.
TEST_F(SettingsStore, SettingsSavesAnswerWhetherTheTableHoldsThem) {
    EXPECT_TRUE(Config().SaveHudSettings());  // nothing changed: the table holds it
    EXPECT_TRUE(Config().SaveHalyxSettings());
    EXPECT_TRUE(Config().SaveLdapSettings());
    ConfigDb().Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON generalcfg BEGIN "
        "SELECT RAISE(ABORT, 'injected failure'); END;");
    Config().GetGeneralConfig().changed = 1;
    EXPECT_FALSE(Config().SaveHalyxSettings());
    EXPECT_EQ(1, Config().GetGeneralConfig().changed);
    ConfigDb().Execute("DROP TRIGGER refuse;");
    EXPECT_TRUE(Config().SaveHalyxSettings());
    EXPECT_EQ(0, Config().GetGeneralConfig().changed);

    WinConfig detached(static_cast<const WinConfig*>(nullptr));
    detached.GetHudConfig().changed = 1;
    EXPECT_FALSE(detached.SaveHudSettings());
}

}  // namespace
