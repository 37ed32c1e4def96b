// The two write-backs, step by step, against an in-memory store and a recording call manager
// that write into one log, so the order of saves and calls is what the tables compare.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calls/ConnectionStatus.h"
#include "setup/SettingsCallManager.h"
#include "setup/SettingsStore.h"
#include "setup/SettingsWriteBack.h"
#include "store/WinConfig.h"

namespace {

using Log = std::vector<std::string>;

// Keeps the settings in memory; each save clears its record's mark, as the profile's do.
class MemoryStore : public SettingsStore {
public:
    explicit MemoryStore(Log& log) : log_(log), config_(static_cast<const WinConfig*>(nullptr)) {}

    WinConfig& Config() override { return config_; }
    // Memory has no file to reach: every change is whole at once.
    void BeginChange() override {}
    bool CommitChange() override { return true; }
    bool SaveRoutingSettings() override {
        log_.push_back("SaveRouting");
        config_.GetRoutingConfig().changed = 0;
        return true;
    }
    bool SaveHudSettings() override {
        log_.push_back("SaveHud");
        config_.GetHudConfig().changed = 0;
        config_.GetRoutingConfig().changed = 0;
        return true;
    }
    bool SaveWatchExtensionSettings() override {
        log_.push_back("SaveWatch");
        config_.GetHudConfig().watchListChanged = 0;
        return true;
    }
    bool SaveLdapSettings() override {
        log_.push_back("SaveLdap");
        config_.GetLdapConfig().changed = 0;
        return true;
    }
    bool IsLdapPaneOn() const override { return ldapPaneOn; }
    bool HasContactStore() const override { return hasContacts; }
    void ClearLdapSource() override { log_.push_back("ClearLdapSource"); }
    void ReloadLdap() override { log_.push_back("ReloadLdap"); }

    bool ldapPaneOn = false;
    bool hasContacts = true;

private:
    Log& log_;
    WinConfig config_;
};

// Records every call; OnConfigChanged saves the connection settings when they are marked, as
// the console's call manager does.
class RecordingCallManager : public SettingsCallManager {
public:
    RecordingCallManager(Log& log, MemoryStore& store) : log_(log), store_(store) {}

    void OnConfigChanged() override {
        HudConfig& hud = store_.Config().GetHudConfig();
        log_.push_back(hud.changed != 0 ? "OnConfigChanged(connection)"
                                        : "OnConfigChanged(watched)");
        if (hud.changed != 0) {
            store_.SaveHudSettings();
        }
    }
    void RefreshConfigCopy() override { log_.push_back("RefreshConfigCopy"); }
    int ConnectionState() const override { return state; }
    void EnableAutoReconnect() override { log_.push_back("EnableAutoReconnect"); }
    void MarkQuietDisconnect() override { log_.push_back("MarkQuietDisconnect"); }
    void SetReconnectAttempts(int attempts) override {
        log_.push_back("ReconnectAttempts=" + std::to_string(attempts));
    }
    void Disconnect(bool byUser, bool exiting) override {
        log_.push_back("Disconnect(" + std::to_string(byUser) + "," + std::to_string(exiting) +
                       ")");
    }

    int state = ConnectionState::Disconnected;

private:
    Log& log_;
    MemoryStore& store_;
};

// A profile that has been set up once: its own extension is watched.
void SetUpProfile(WinConfig& config) {
    HudConfig& hud = config.GetHudConfig();
    hud.username = "200";
    hud.queueSipPhone = "200";
    hud.serverAddress = "pbx.lan";
    WatchExtension own;
    own.extension = "200";
    hud.watchExtensions.push_back(own);
    hud.initialSetup = 1;
}

struct Case {
    const char* name;
    void (*edit)(WinConfig& copy);
    bool ldapPaneOn;
    Log expected;
};

TEST(SettingsWriteBackTest, SettingsSheetSavesExactlyWhatChanged) {
    const Case cases[] = {
        {"nothing changed: the cleared initial-setup flag is stored",
         [](WinConfig&) {},
         false,
         {"SaveHud"}},
        {"connection settings",
         [](WinConfig& c) {
             c.GetHudConfig().serverPort = 5000;
             c.GetHudConfig().changed = 1;
         },
         false,
         {"OnConfigChanged(connection)", "SaveHud", "RefreshConfigCopy"}},
        {"routing rules",
         [](WinConfig& c) {
             c.GetRoutingConfig().rules.push_back({"9", 1, "", "", ""});
             c.GetRoutingConfig().changed = 1;
         },
         false,
         {"SaveRouting", "SaveHud"}},
        {"watched list reordered and marked changed",
         [](WinConfig& c) {
             c.GetHudConfig().watchListChanged = 1;
             c.GetHudConfig().watchListEdited = 1;
         },
         false,
         {"SaveHud", "OnConfigChanged(watched)", "SaveWatch", "RefreshConfigCopy"}},
        {"only the directory base, pane hidden",
         [](WinConfig& c) {
             c.GetLdapConfig().base = "dc=lan";
             c.GetLdapConfig().changed = 1;
         },
         false,
         {"SaveHud", "SaveLdap", "ReloadLdap"}},
        {"directory with the pane shown",
         [](WinConfig& c) { c.GetLdapConfig().changed = 1; },
         true,
         {"SaveHud", "SaveLdap", "ClearLdapSource", "ReloadLdap"}},
        {"everything",
         [](WinConfig& c) {
             c.GetRoutingConfig().changed = 1;
             c.GetHudConfig().changed = 1;
             c.GetHudConfig().watchListChanged = 1;
             c.GetLdapConfig().changed = 1;
         },
         false,
         {"SaveRouting", "OnConfigChanged(connection)", "SaveHud", "OnConfigChanged(watched)",
          "SaveWatch", "SaveLdap", "ReloadLdap", "RefreshConfigCopy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        MemoryStore store(log);
        store.ldapPaneOn = c.ldapPaneOn;
        RecordingCallManager manager(log, store);
        SetUpProfile(store.Config());
        WinConfig copy(store.Config());
        c.edit(copy);
        SettingsWriteBack::ApplySettingsSheet(copy, store, manager);
        EXPECT_EQ(log, c.expected);
        const HudConfig& hud = store.Config().GetHudConfig();
        EXPECT_EQ(hud.initialSetup, 0);
        EXPECT_EQ(hud.watchListEdited, 0);
        EXPECT_EQ(store.Config().GetRoutingConfig().rules, copy.GetRoutingConfig().rules);
    }
}

TEST(SettingsWriteBackTest, ANewServerOrANewUserNameEmptiesTheHistoriesToAskAbout) {
    using Loss = SettingsWriteBack::HistoryLoss;
    struct Row {
        const char* what;
        const char* server;
        const char* user;
        int changed;
        Loss loss;
    };
    const Row rows[] = {
        {"new user name", "pbx.local", "201", 1, Loss::NewUserName},
        {"same user name", "pbx.local", "200", 1, Loss::None},
        {"new server", "other.local", "200", 1, Loss::NewServer},
        {"new server and user name", "other.local", "201", 1, Loss::NewServer},
        {"connection settings not applied", "other.local", "201", 0, Loss::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        HudConfig before;
        before.serverAddress = "pbx.local";
        before.username = "200";
        HudConfig after = before;
        after.serverAddress = row.server;
        after.username = row.user;
        after.changed = row.changed;
        EXPECT_EQ(SettingsWriteBack::HistoriesDeletedBy(before, after), row.loss);
    }
}

TEST(SettingsWriteBackTest, SettingsSheetAddsTheOwnExtensionWhenNoneIsWatched) {
    Log log;
    MemoryStore store(log);
    RecordingCallManager manager(log, store);
    SetUpProfile(store.Config());
    WinConfig copy(store.Config());
    HudConfig& edited = copy.GetHudConfig();
    edited.watchExtensions.clear();
    edited.username = "300";
    edited.changed = 1;
    SettingsWriteBack::ApplySettingsSheet(copy, store, manager);
    EXPECT_EQ(log,
              (Log{"OnConfigChanged(connection)", "SaveHud", "SaveWatch", "RefreshConfigCopy"}));
    const HudConfig& hud = store.Config().GetHudConfig();
    ASSERT_EQ(hud.watchExtensions.size(), 1u);
    EXPECT_EQ(hud.watchExtensions[0].extension, "300");
    EXPECT_EQ(hud.watchExtensions[0].type, 1);
    EXPECT_EQ(hud.queueSipPhone, "300");
}

TEST(SettingsWriteBackTest, WizardDisconnectsQuietlyOnlyWhenConnected) {
    struct WizardCase {
        int state;
        bool routing;
        bool watched;
        bool ldap;
        Log expected;
    };
    const WizardCase cases[] = {
        {ConnectionState::Disconnected,
         false,
         false,
         false,
         {"EnableAutoReconnect", "ReconnectAttempts=1", "SaveHud", "RefreshConfigCopy"}},
        {ConnectionState::Connected,
         false,
         true,
         false,
         {"EnableAutoReconnect", "MarkQuietDisconnect", "ReconnectAttempts=2", "Disconnect(0,0)",
          "SaveWatch", "SaveHud", "RefreshConfigCopy"}},
        {ConnectionState::Connecting,
         true,
         true,
         true,
         {"EnableAutoReconnect", "ReconnectAttempts=1", "SaveRouting", "SaveWatch", "SaveLdap",
          "ReloadLdap", "SaveHud", "RefreshConfigCopy"}},
    };
    for (const WizardCase& c : cases) {
        SCOPED_TRACE(c.state);
        Log log;
        MemoryStore store(log);
        RecordingCallManager manager(log, store);
        manager.state = c.state;
        SetUpProfile(store.Config());
        WinConfig copy(store.Config());
        copy.GetRoutingConfig().changed = c.routing;
        copy.GetHudConfig().watchListChanged = c.watched;
        copy.GetLdapConfig().changed = c.ldap;
        copy.GetHudConfig().serverAddress = "10.0.0.1";
        SettingsWriteBack::ApplySetupWizard(copy, store, manager);
        EXPECT_EQ(log, c.expected);
        const HudConfig& hud = store.Config().GetHudConfig();
        EXPECT_EQ(hud.initialSetup, 0);
        EXPECT_EQ(hud.serverAddress, "10.0.0.1");
        EXPECT_EQ(hud.changed, 0);  // stored
    }
}

}  // namespace
