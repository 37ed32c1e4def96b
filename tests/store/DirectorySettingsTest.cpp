/*
 * Checks that the fixed feature codes are looked up by code, kind and name, that a multi-section
 * file yields its sections in file order, and that presence, routing and directory settings go
 * through the profile's config database as expected. Routing rules are rewritten whole on each
 * save, so their rows take fresh ids, and a rewrite that fails leaves the old rows in place. The
 * directory record keeps its bind password sealed on disk, loads an out-of-range hit limit as 100,
 * and is marked for rewrite when its table cannot be read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProfileFixture.h"
#include "base/MultiSectionQvinistore.h"
#include "platform/SecretCipher.h"
#include "profile/ProgKeyList.h"

namespace fs = std::filesystem;

namespace {

// Folder of the test's data files, given at build time by the HALYX_TEST_DATA macro.
const std::string kData = HALYX_TEST_DATA;

TEST(ProgKeyList, LooksUpTheFixedFeatureCodes) {
    ProgKeyList keys;
    ASSERT_EQ(6u, keys.keys.size());
    EXPECT_EQ(1, keys.IsFeatureCode("*72"));
    EXPECT_EQ(0, keys.IsFeatureCode("*7"));
    std::string text = "unchanged";
    // A known kind returns 1 and writes its code into the text.
    EXPECT_EQ(1, keys.GetCodeByKind(6, text));
    EXPECT_EQ("*5", text);
    // Reset, so the failing lookup below can be seen to leave the text untouched.
    text = "unchanged";
    EXPECT_EQ(0, keys.GetCodeByKind(1, text));
    EXPECT_EQ("unchanged", text);
    EXPECT_EQ(1, keys.GetNameByCode("*0", text));
    EXPECT_EQ("Voice Mail", text);
    int kind = -1;
    EXPECT_EQ(1, keys.GetKindByCode("*93", kind));
    EXPECT_EQ(4, kind);

    struct Row {
        const char* dialled;
        int result;
        int mode;
    };
    // The three monitor codes give modes 1 to 3. Too short a code, another feature code, an empty
    // string or a code that does not start the string give 0, and the mode stays at -1.
    for (Row row : {Row{"*91205", 1, 1}, Row{"*92", 1, 2}, Row{"*93101", 1, 3}, Row{"*9", 0, -1},
                    Row{"*5101", 0, -1}, Row{"", 0, -1}, Row{"91*91", 0, -1}}) {
        SCOPED_TRACE(row.dialled);
        int mode = -1;
        EXPECT_EQ(row.result, keys.MatchMonitorCode(row.dialled, mode));
        EXPECT_EQ(row.mode, mode);
    }
}

TEST(MultiSectionQvinistore, ReadsSectionsInFileOrder) {
    MultiSectionQvinistore store(kData + "/presence_with_empty_status_and_missing_id.cfg", false,
                                 false, false);
    std::vector<std::string> statuses;
    // GotoNextSection returns false once it is past the last section. GetSectionEntry reads from
    // the section it stands on, so the second section's empty status comes back as an empty
    // string.
    while (store.GotoNextSection()) {
        statuses.push_back(store.GetSectionEntry("status"));
    }
    EXPECT_EQ((std::vector<std::string>{"Available", "", "Out to lunch", "In a meeting"}),
              statuses);
    EXPECT_FALSE(store.GotoNextSection());
    EXPECT_EQ("", store.GetSectionEntry("status"));
    // A missing file gives no sections when the last flag is false; with the flag true the
    // constructor throws instead.
    MultiSectionQvinistore missing(kData + "/no_such.cfg", false, false, false);
    EXPECT_FALSE(missing.GotoNextSection());
    EXPECT_THROW(MultiSectionQvinistore(kData + "/no_such.cfg", false, false, true),
                 std::runtime_error);
}

using DirectorySettings = ProfileFixture;

TEST_F(DirectorySettings, PresenceFileIsReadOnceThenDeleted) {
    const std::string path = profile_->GetPresenceFilePath();
    // No presence file exists yet, so loading fails.
    EXPECT_FALSE(Config().LoadPresenceStatuses());
    fs::copy_file(kData + "/presence_with_empty_status_and_missing_id.cfg", path);
    ASSERT_TRUE(Config().LoadPresenceStatuses());
    const auto& statuses = Config().GetPresenceStatusList().statuses;
    // The file's four sections give three statuses: the section whose status is empty is not
    // listed.
    ASSERT_EQ(3u, statuses.size());
    EXPECT_EQ((PresenceStatus{"Available", "Online,Here", 3}), statuses[0]);
    EXPECT_EQ((PresenceStatus{"Out to lunch", "Lunch", 0}), statuses[1]);
    EXPECT_EQ((PresenceStatus{"In a meeting", "", 12}), statuses[2]);
    // The file is deleted once it has been read, so a second load fails and leaves the list empty.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(Config().LoadPresenceStatuses());
    EXPECT_TRUE(Config().GetPresenceStatusList().statuses.empty());
}

TEST_F(DirectorySettings, RoutingRulesRewriteInOrderWithNewIds) {
    RoutingConfig& routing = Config().GetRoutingConfig();
    EXPECT_FALSE(Config().SaveRoutingSettings());  // flag clear
    routing.rules = {{"9XXX", 1, "0", "", "outside"},
                     {"00", 0, "", "#", "it's international"},
                     {"1", 2, "", "", ""}};
    routing.changed = 1;
    ASSERT_TRUE(Config().SaveRoutingSettings());
    EXPECT_EQ(1, routing.changed);  // cleared by the connection settings' save
    routing.rules.erase(routing.rules.begin());
    ASSERT_TRUE(Config().SaveRoutingSettings());
    SQLiteStatement q(ConfigDb());
    q.Sql("SELECT id, pattern FROM routingcfg;");
    std::vector<int> ids;
    while (q.FetchRow()) {
        ids.push_back(q.GetColumnInt("id"));
    }
    // The first save wrote rows 1 to 3. The second deletes them and writes the two remaining rules
    // as rows 4 and 5, rather than keeping rows 2 and 3.
    EXPECT_EQ((std::vector<int>{4, 5}), ids);
    std::vector<RoutingRule> saved = routing.rules;
    ASSERT_TRUE(Config().LoadRoutingSettings());
    EXPECT_EQ(saved, routing.rules);
}

TEST_F(DirectorySettings, FailedRoutingRewriteKeepsOldRules) {
    RoutingConfig& routing = Config().GetRoutingConfig();
    routing.rules = {{"9", 1, "", "", "a"}, {"8", 1, "", "", "b"}};
    routing.changed = 1;
    ASSERT_TRUE(Config().SaveRoutingSettings());
    // The trigger aborts every delete on routingcfg, so the rewrite fails at its first step.
    ConfigDb().Execute(
        "CREATE TRIGGER fail_delete BEFORE DELETE ON routingcfg BEGIN "
        "SELECT RAISE(ABORT, 'injected failure'); END;");
    routing.rules = {{"7", 0, "", "", "c"}};
    EXPECT_FALSE(Config().SaveRoutingSettings());
    EXPECT_EQ(2, Count("routingcfg"));  // never the old rules and the new ones together
    ASSERT_TRUE(Config().LoadRoutingSettings());
    // Reloading gives back the two rules saved before, not the one that failed to save.
    EXPECT_EQ(2u, routing.rules.size());
}

TEST_F(DirectorySettings, DirectorySettingsRoundTripWithPasswordSealed) {
    LdapConfig& ldap = Config().GetLdapConfig();
    ldap.serverAddress = "ldap.example.test";
    ldap.serverPort = 636;
    ldap.base = "ou=people,dc=example";
    ldap.username = "cn=reader";
    ldap.password = "Bind-Secret-9";
    ldap.maxHits = 32000;
    ldap.secureConnection = 1;
    ldap.nameFilter = "(cn=*%s*)";
    ldap.nameAttribute = {"cn", "displayName"};
    ldap.numberAttribute = {};
    ldap.version = 2;
    ldap.changed = 1;
    Config().SaveLdapSettings();
    EXPECT_EQ(0, ldap.changed);
    // Name attributes are stored joined by spaces, and an empty list is stored as an empty string.
    EXPECT_EQ("cn displayName", Value("ldapcfg", "NameAttribute"));
    EXPECT_EQ("", Value("ldapcfg", "NumberAttribute"));
    EXPECT_TRUE(SecretCipher::IsSealed(Value("ldapcfg", "Password")));
    Reopen();
    const LdapConfig& loaded = Config().GetLdapConfig();
    EXPECT_EQ("ldap.example.test", loaded.serverAddress);
    EXPECT_EQ(636, loaded.serverPort);
    EXPECT_EQ("ou=people,dc=example", loaded.base);
    EXPECT_EQ("Bind-Secret-9", loaded.password);
    EXPECT_EQ(32000, loaded.maxHits);
    EXPECT_EQ(1, loaded.secureConnection);
    EXPECT_EQ((std::vector<std::string>{"cn", "displayName"}), loaded.nameAttribute);
    EXPECT_TRUE(loaded.numberAttribute.empty());
    EXPECT_EQ(2, loaded.version);
    // Closing the profile lets the file on disk be scanned whole for the password as plain text.
    profile_.reset();
    EXPECT_EQ(std::string::npos, ReadWholeFile(ConfigFile()).find("Bind-Secret-9"));
}

TEST_F(DirectorySettings, MaxHitsOutsideItsRangeLoadsAsHundred) {
    struct Row {
        const char* value;
        int maxHits;
    };
    // Zero, 32001, a non-number and a negative value all load as 100, while the bounds 1 and 32000
    // load as they are.
    for (Row row : {Row{"0", 100}, Row{"32001", 100}, Row{"abc", 100}, Row{"-3", 100},
                    Row{"32000", 32000}, Row{"1", 1}}) {
        SCOPED_TRACE(row.value);
        Put("ldapcfg", "MaxHits", row.value);
        // The record is reset before each load, so every row starts from the same values.
        Config().GetLdapConfig().SetDefaults();
        Config().LoadLdapSettings();
        EXPECT_EQ(row.maxHits, Config().GetLdapConfig().maxHits);
    }
}

TEST_F(DirectorySettings, UnreadableDirectoryTableMarksTheRecordForRewrite) {
    ConfigDb().Execute("DROP TABLE ldapcfg;");
    // With its table gone the load cannot read the record, so it sets changed to 1.
    Config().LoadLdapSettings();
    EXPECT_EQ(1, Config().GetLdapConfig().changed);
    ConfigDb().Execute("CREATE TABLE ldapcfg (key TEXT PRIMARY KEY, value TEXT);");
    // Once the table exists again the save writes the record and clears the flag; the port stored
    // is LDAP's usual 389.
    Config().SaveLdapSettings();
    EXPECT_EQ(0, Config().GetLdapConfig().changed);
    EXPECT_EQ("389", Value("ldapcfg", "ServerPort"));
}

}  // namespace
