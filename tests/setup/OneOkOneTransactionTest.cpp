// OK in the settings sheet and Finish in the wizard, on a real profile on disk, with the process
// killed at a point of the write-back as a crash or a power cut there would: the next start finds
// either everything the operator confirmed or everything as it was before, never a mix.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../store/ProfileFixture.h"
#include "setup/ProfileSettingsStore.h"
#include "setup/SettingsCallManager.h"
#include "setup/SettingsWriteBack.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

namespace {

// Where the write-back is cut short: at the start of one of the store's saves, or just before
// its change is committed.
enum class CutAt { Nothing, RoutingSave, WatchSave, LdapSave, HudSave, Commit };

// The profile's store, with the process killed when the write-back reaches the cut.
class CrashingStore : public SettingsStore {
public:
    CrashingStore(WinProfile& profile, CutAt cut) : store_(profile, {}), cut_(cut) {}

    WinConfig& Config() override { return store_.Config(); }
    void BeginChange() override { store_.BeginChange(); }
    bool CommitChange() override {
        Reach(CutAt::Commit);
        return store_.CommitChange();
    }
    bool SaveRoutingSettings() override {
        Reach(CutAt::RoutingSave);
        return store_.SaveRoutingSettings();
    }
    bool SaveHudSettings() override {
        Reach(CutAt::HudSave);
        return store_.SaveHudSettings();
    }
    bool SaveWatchExtensionSettings() override {
        Reach(CutAt::WatchSave);
        return store_.SaveWatchExtensionSettings();
    }
    bool SaveLdapSettings() override {
        Reach(CutAt::LdapSave);
        return store_.SaveLdapSettings();
    }
    bool IsLdapPaneOn() const override { return false; }
    bool HasContactStore() const override { return false; }
    void ClearLdapSource() override {}
    void ReloadLdap() override {}

private:
    void Reach(CutAt point) const {
        if (point == cut_) {
            KillThisProcess();
        }
    }

    ProfileSettingsStore store_;
    CutAt cut_;
};

// The console's call manager as far as the write-back goes: a change of the connection settings
// is saved by the manager itself.
class SavingCallManager : public SettingsCallManager {
public:
    explicit SavingCallManager(SettingsStore& store) : store_(store) {}
    void OnConfigChanged() override {
        if (store_.Config().GetHudConfig().changed != 0) {
            store_.SaveHudSettings();
        }
    }
    void RefreshConfigCopy() override {}
    int ConnectionState() const override { return 0; }
    void EnableAutoReconnect() override {}
    void MarkQuietDisconnect() override {}
    void SetReconnectAttempts(int) override {}
    void Disconnect(bool, bool) override {}

private:
    SettingsStore& store_;
};

class OneOkOneTransaction : public ::testing::Test {
protected:
    // The profile as the operator set it up before: old server, one rule, two watched
    // extensions, an old directory.
    void SetUpOldSettings() {
        profile.Reopen();
        ASSERT_TRUE(profile.loaded);
        WinConfig& config = *profile->GetConfig();
        HudConfig& hud = config.GetHudConfig();
        hud.serverAddress = "pbx.old";
        hud.username = "200";
        hud.queueSipPhone = "200";
        hud.initialSetup = 0;
        hud.changed = 1;
        hud.ClearWatchExtensions();
        for (const char* number : {"200", "201"}) {
            WatchExtension entry;
            entry.extension = number;
            entry.type = 1;
            hud.watchExtensions.push_back(entry);
        }
        hud.watchListChanged = 1;
        config.GetRoutingConfig().rules = {{"9", 1, "", "", "old"}};
        config.GetRoutingConfig().changed = 1;
        config.GetLdapConfig().serverAddress = "ldap.old";
        config.GetLdapConfig().changed = 1;
        ASSERT_TRUE(config.SaveRoutingSettings());
        ASSERT_TRUE(config.SaveHudSettings());
        ASSERT_TRUE(config.SaveWatchExtensionSettings());
        ASSERT_TRUE(config.SaveLdapSettings());
    }

    // Every table the OK writes, as the next start reads it.
    struct Stored {
        std::string server;
        std::string rule;
        size_t watched = 0;
        std::string directory;
    };
    Stored Read() {
        profile.Reopen();
        Stored stored;
        if (!profile.loaded) {
            return stored;
        }
        const WinConfig& config = *profile->GetConfig();
        stored.server = config.GetHudConfig().serverAddress;
        stored.rule = config.GetRoutingConfig().rules.empty()
                          ? std::string()
                          : config.GetRoutingConfig().rules.front().description;
        stored.watched = config.GetHudConfig().watchExtensions.size();
        stored.directory = config.GetLdapConfig().serverAddress;
        return stored;
    }

    // The operator's edit: every page changed.
    static void EditEverything(WinConfig& copy) {
        HudConfig& hud = copy.GetHudConfig();
        hud.serverAddress = "pbx.new";
        hud.changed = 1;
        WatchExtension entry;
        entry.extension = "202";
        entry.type = 1;
        hud.watchExtensions.push_back(entry);
        hud.watchListChanged = 1;
        copy.GetRoutingConfig().rules.front().description = "new";
        copy.GetRoutingConfig().changed = 1;
        copy.GetLdapConfig().serverAddress = "ldap.new";
        copy.GetLdapConfig().changed = 1;
    }

    LoadedProfile profile;
};

TEST_F(OneOkOneTransaction, AKillAnywhereInTheWriteBackLeavesAllOldOrAllNew) {
    using Apply = void (*)(const WinConfig&, SettingsStore&, SettingsCallManager&);
    struct Row {
        const char* what;
        Apply apply;
        CutAt cut;
        bool confirmed;  // the OK reached the file
    };
    const Row rows[] = {
        {"sheet, killed before the routing rules", SettingsWriteBack::ApplySettingsSheet,
         CutAt::RoutingSave, false},
        {"sheet, killed before the watched list", SettingsWriteBack::ApplySettingsSheet,
         CutAt::WatchSave, false},
        {"sheet, killed before the directory", SettingsWriteBack::ApplySettingsSheet,
         CutAt::LdapSave, false},
        {"sheet, killed just before the commit", SettingsWriteBack::ApplySettingsSheet,
         CutAt::Commit, false},
        {"sheet, not killed", SettingsWriteBack::ApplySettingsSheet, CutAt::Nothing, true},
        {"wizard, killed before the directory", SettingsWriteBack::ApplySetupWizard,
         CutAt::LdapSave, false},
        {"wizard, killed before the connection", SettingsWriteBack::ApplySetupWizard,
         CutAt::HudSave, false},
        {"wizard, not killed", SettingsWriteBack::ApplySetupWizard, CutAt::Nothing, true},
    };
    const Stored before{"pbx.old", "old", 2, "ldap.old"};
    const Stored after{"pbx.new", "new", 3, "ldap.new"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUpOldSettings();
        const ChildEnd end = RunInChild([&] {
            profile.Reopen();
            if (!profile.loaded) {
                return false;
            }
            WinConfig copy(*profile->GetConfig());
            EditEverything(copy);
            CrashingStore store(*profile, row.cut);
            SavingCallManager manager(store);
            row.apply(copy, store, manager);
            return true;
        });
        EXPECT_EQ(end, row.cut == CutAt::Nothing ? ChildEnd::Finished : ChildEnd::Killed);
        const Stored stored = Read();
        const Stored& expected = row.confirmed ? after : before;
        EXPECT_EQ(stored.server, expected.server);
        EXPECT_EQ(stored.rule, expected.rule);
        EXPECT_EQ(stored.watched, expected.watched);
        EXPECT_EQ(stored.directory, expected.directory);
    }
}

// A table that cannot be saved takes the others back with it: nothing of the OK reaches the file,
// and the edit stays marked to be saved again.
TEST_F(OneOkOneTransaction, ATableThatCannotBeSavedTakesTheOthersBack) {
    SetUpOldSettings();
    SQLiteDatabase& db = *profile->GetConfigDb();
    db.Execute(
        "CREATE TRIGGER refuse_directory BEFORE INSERT ON ldapcfg "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    WinConfig copy(*profile->GetConfig());
    EditEverything(copy);
    ProfileSettingsStore store(*profile, {});
    SavingCallManager manager(store);
    SettingsWriteBack::ApplySettingsSheet(copy, store, manager);
    EXPECT_NE(0, store.Config().GetLdapConfig().changed);
    EXPECT_NE(0, store.Config().GetHudConfig().changed);
    db.Execute("DROP TRIGGER refuse_directory;");

    const Stored stored = Read();
    EXPECT_EQ(stored.server, "pbx.old");
    EXPECT_EQ(stored.rule, "old");
    EXPECT_EQ(stored.watched, 2u);
    EXPECT_EQ(stored.directory, "ldap.old");
}

}  // namespace
