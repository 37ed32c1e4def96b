// The two write-backs, step by step, against an in-memory store and a recording call manager
// that write into one log, so the order of saves and calls is what the tables compare.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "calls/ConnectionStatus.h"
#include "profile/WinConfig.h"
#include "setup/SettingsCallManager.h"
#include "setup/SettingsStore.h"
#include "setup/SettingsWriteBack.h"

namespace {

using Log = std::vector<std::string>;

// Keeps the settings in memory; each save clears its record's mark, as the profile's do.
class MemoryStore : public SettingsStore {
public:
    explicit MemoryStore(Log& log) : log_(log), config_(static_cast<const WinConfig*>(nullptr)) {}

    WinConfig& Config() override { return config_; }
    // Logs the tables the change writes; refused, it answers not saved.
    void WriteChange(const WinConfig& next,
                     std::function<void(const SettingsWriteAnswer&)> done) override {
        std::string tables;
        // Builds the comma-joined list of marked records in a fixed order (routing, hud, watch,
        // ldap), so every expected Write line uses that order; with only the hud and ldap marks
        // set, the line reads "Write(hud,ldap)".
        const auto add = [&](int changed, const char* table) {
            if (changed != 0) {
                tables += (tables.empty() ? "" : ",") + std::string(table);
            }
        };
        add(next.GetRoutingConfig().changed, "routing");
        add(next.GetHudConfig().changed, "hud");
        add(next.GetHudConfig().watchListChanged, "watch");
        add(next.GetLdapConfig().changed, "ldap");
        // WriteChange never copies next into config_, so any change seen later through Config()
        // was made by the write-back itself and not by this store.
        log_.push_back("Write(" + tables + ")");
        SettingsWriteAnswer answer;
        answer.saved = !refuse;
        answer.file = "config.db";
        answer.reason = refuse ? "database or disk is full" : "";
        // The answer is handed back before WriteChange returns, so each test can read it as soon
        // as the Apply call comes back.
        done(answer);
    }
    bool IsLdapPaneOn() const override { return ldapPaneOn; }
    bool HasContactStore() const override { return hasContacts; }
    void ClearLdapSource() override { log_.push_back("ClearLdapSource"); }
    void ReloadLdap() override { log_.push_back("ReloadLdap"); }

    bool ldapPaneOn = false;
    bool hasContacts = true;
    bool refuse = false;

private:
    Log& log_;
    WinConfig config_;
};

// Records every call, with what the profile's settings hold when the manager is told.
class RecordingCallManager : public SettingsCallManager {
public:
    RecordingCallManager(Log& log, MemoryStore& store) : log_(log), store_(store) {}

    // Reads the profile's connection mark at the moment of the call. The label therefore tells
    // whether that mark is still set when the manager is told. In the "everything" case the first
    // call logs connection and the second logs watched, so the mark must be zero by the second
    // call.
    void OnConfigChanged() override {
        const HudConfig& hud = store_.Config().GetHudConfig();
        log_.push_back(hud.changed != 0 ? "OnConfigChanged(connection)"
                                        : "OnConfigChanged(watched)");
    }
    void RefreshConfigCopy() override { log_.push_back("RefreshConfigCopy"); }
    int ConnectionState() const override { return state; }
    void EnableAutoReconnect() override { log_.push_back("EnableAutoReconnect"); }
    void MarkQuietDisconnect() override { log_.push_back("MarkQuietDisconnect"); }
    void SetReconnectAttempts(int attempts) override {
        log_.push_back("ReconnectAttempts=" + std::to_string(attempts));
    }
    void Disconnect(bool byUser, bool exiting) override {
        // std::to_string on a bool gives "0" or "1", so Disconnect(false, false) logs
        // "Disconnect(0,0)".
        log_.push_back("Disconnect(" + std::to_string(byUser) + "," + std::to_string(exiting) +
                       ")");
    }

    // Starts disconnected; only the wizard test changes it, to pick whether a quiet disconnect is
    // expected.
    int state = ConnectionState::Disconnected;

private:
    Log& log_;
    MemoryStore& store_;
};

// A profile that has been set up once: its own extension is watched.
void SetUpProfile(WinConfig& config) {
    // initialSetup is set to 1 so the tests can see whether a saved change stores it as 0, and see
    // it stay 1 when a change is refused.
    HudConfig& hud = config.GetHudConfig();
    hud.username = "200";
    hud.queueSipPhone = "200";
    hud.serverAddress = "pbx.lan";
    WatchExtension own;
    own.extension = "200";
    hud.watchExtensions.push_back(own);
    hud.initialSetup = 1;
}

// One settings-sheet case: edit changes the copy before it is applied, and ldapPaneOn decides
// whether ClearLdapSource belongs in the expected log.
struct Case {
    const char* name;
    void (*edit)(WinConfig& copy);
    bool ldapPaneOn;
    Log expected;
};

TEST(SettingsWriteBackTest, SettingsSheetSavesExactlyWhatChanged) {
    // The first case edits nothing yet expects "Write(hud)", so the write-back marks the hud
    // record itself when it clears the initial-setup flag. Routing and directory changes alone
    // tell the call manager nothing.
    const Case cases[] = {
        {"nothing changed: the cleared initial-setup flag is stored",
         [](WinConfig&) {},
         false,
         {"Write(hud)"}},
        {"connection settings",
         [](WinConfig& c) {
             c.GetHudConfig().serverPort = 5000;
             c.GetHudConfig().changed = 1;
         },
         false,
         {"Write(hud)", "OnConfigChanged(connection)", "RefreshConfigCopy"}},
        {"routing rules",
         [](WinConfig& c) {
             c.GetRoutingConfig().rules.push_back({"9", 1, "", "", ""});
             c.GetRoutingConfig().changed = 1;
         },
         false,
         {"Write(routing,hud)"}},
        {"watched list reordered and marked changed",
         [](WinConfig& c) {
             c.GetHudConfig().watchListChanged = 1;
             c.GetHudConfig().watchListEdited = 1;
         },
         false,
         {"Write(hud,watch)", "OnConfigChanged(watched)", "RefreshConfigCopy"}},
        {"only the directory base, pane hidden",
         [](WinConfig& c) {
             c.GetLdapConfig().base = "dc=lan";
             c.GetLdapConfig().changed = 1;
         },
         false,
         {"Write(hud,ldap)", "ReloadLdap"}},
        {"directory with the pane shown",
         [](WinConfig& c) { c.GetLdapConfig().changed = 1; },
         true,
         {"Write(hud,ldap)", "ClearLdapSource", "ReloadLdap"}},
        {"everything",
         [](WinConfig& c) {
             c.GetRoutingConfig().changed = 1;
             c.GetHudConfig().changed = 1;
             c.GetHudConfig().watchListChanged = 1;
             c.GetLdapConfig().changed = 1;
         },
         false,
         {"Write(routing,hud,watch,ldap)", "OnConfigChanged(connection)",
          "OnConfigChanged(watched)", "ReloadLdap", "RefreshConfigCopy"}},
    };
    // Every case gets its own log, store and manager, so no entry or mark carries over from one
    // case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        MemoryStore store(log);
        store.ldapPaneOn = c.ldapPaneOn;
        RecordingCallManager manager(log, store);
        SetUpProfile(store.Config());
        // The copy is taken after set-up, so it starts as the stored profile and differs only by
        // what edit does.
        WinConfig copy(store.Config());
        c.edit(copy);
        std::optional<SettingsWriteAnswer> answer;
        SettingsWriteBack::ApplySettingsSheet(copy, store, manager,
                                              [&](const SettingsWriteAnswer& a) { answer = a; });
        // Compares the whole log, order included, so saves and calls that happen in a different
        // order fail the case.
        EXPECT_EQ(log, c.expected);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->saved);
        const HudConfig& hud = store.Config().GetHudConfig();
        EXPECT_EQ(hud.initialSetup, 0);
        EXPECT_EQ(hud.watchListEdited, 0);
        // The marks are checked on the stored profile, not on the copy, so a mark left set there
        // after a save fails here.
        EXPECT_EQ(hud.changed, 0) << "stored";
        EXPECT_EQ(hud.watchListChanged, 0) << "stored";
        // SetUpProfile adds no rules, so the stored rules match the copy only in the routing case,
        // or when the write-back writes the copy's rules into the profile.
        EXPECT_EQ(store.Config().GetRoutingConfig().rules, copy.GetRoutingConfig().rules);
    }
}

// An OK whose change does not reach the file changes nothing else either: the profile keeps the
// settings it had, the call manager and the directory are not told, and the answer says so.
TEST(SettingsWriteBackTest, ASheetChangeThatIsNotSavedLeavesEverythingAsItWas) {
    Log log;
    MemoryStore store(log);
    // The pane is shown so that a ClearLdapSource call, had one been made, would appear in the
    // log.
    store.refuse = true;
    store.ldapPaneOn = true;
    RecordingCallManager manager(log, store);
    SetUpProfile(store.Config());
    // A copy of the profile before the attempt, used to check that the refused change left the
    // server addresses and watch list as they were.
    const WinConfig before(store.Config());
    WinConfig copy(store.Config());
    copy.GetHudConfig().serverAddress = "pbx.new";
    copy.GetHudConfig().changed = 1;
    copy.GetRoutingConfig().rules.push_back({"9", 1, "", "", ""});
    copy.GetRoutingConfig().changed = 1;
    copy.GetLdapConfig().serverAddress = "ldap.new";
    copy.GetLdapConfig().changed = 1;
    std::optional<SettingsWriteAnswer> answer;
    SettingsWriteBack::ApplySettingsSheet(copy, store, manager,
                                          [&](const SettingsWriteAnswer& a) { answer = a; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->saved);
    EXPECT_EQ(answer->reason, "database or disk is full");
    // The write names all four records, watch included, although this test never marks the copy's
    // watch list. Nothing follows the refused write.
    EXPECT_EQ(log, Log{"Write(routing,hud,watch,ldap)"});
    const WinConfig& config = store.Config();
    EXPECT_EQ(config.GetHudConfig().serverAddress, before.GetHudConfig().serverAddress);
    EXPECT_EQ(config.GetHudConfig().watchExtensions.size(),
              before.GetHudConfig().watchExtensions.size());
    // The profile had no rules before, so an empty list shows the added rule was not kept.
    EXPECT_TRUE(config.GetRoutingConfig().rules.empty());
    EXPECT_EQ(config.GetLdapConfig().serverAddress, before.GetLdapConfig().serverAddress);
    // The cleared initial-setup flag is also dropped when the write is refused.
    EXPECT_EQ(config.GetHudConfig().initialSetup, 1);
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
    // A row with both a new server and a new user name yields NewServer, so the server check wins.
    // With changed at 0, neither difference counts and the loss is None.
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
        // after starts as a copy of before, so each row differs only in the fields it sets.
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
    // With no extension watched and the user name changed to 300, the test expects one watched
    // entry for 300 with type 1, and queueSipPhone set to 300 as well.
    edited.watchExtensions.clear();
    edited.username = "300";
    edited.changed = 1;
    SettingsWriteBack::ApplySettingsSheet(copy, store, manager, [](const SettingsWriteAnswer&) {});
    // Adding the own extension also marks the watch list, so both the watch table and a second
    // OnConfigChanged appear, in the same order as the "everything" case.
    EXPECT_EQ(log, (Log{"Write(hud,watch)", "OnConfigChanged(connection)",
                        "OnConfigChanged(watched)", "RefreshConfigCopy"}));
    const HudConfig& hud = store.Config().GetHudConfig();
    ASSERT_EQ(hud.watchExtensions.size(), 1u);
    EXPECT_EQ(hud.watchExtensions[0].extension, "300");
    EXPECT_EQ(hud.watchExtensions[0].type, 1);
    EXPECT_EQ(hud.queueSipPhone, "300");
}

// The wizard's Finish writes its change as one; only once it is saved does the link end (quietly,
// and only when connected) to be made again with it. A change that was not saved leaves the
// settings and the link as they were, and says so.
TEST(SettingsWriteBackTest, WizardDisconnectsQuietlyOnlyWhenConnectedAndSaved) {
    // One wizard case: the link state, which of the routing, watched and directory marks the copy
    // carries, and whether the store refuses the write.
    struct WizardCase {
        int state;
        bool routing;
        bool watched;
        bool ldap;
        bool refuse;
        Log expected;
    };
    // Disconnected and Connecting both expect one reconnect attempt and no Disconnect. Only
    // Connected expects MarkQuietDisconnect, two attempts and Disconnect(0,0), all before
    // RefreshConfigCopy. A refused write logs nothing past the Write. The directory reload comes
    // without ClearLdapSource because the pane stays at its default, hidden.
    const WizardCase cases[] = {
        {ConnectionState::Disconnected,
         false,
         false,
         false,
         false,
         {"Write(hud)", "EnableAutoReconnect", "ReconnectAttempts=1", "RefreshConfigCopy"}},
        {ConnectionState::Connected,
         false,
         true,
         false,
         false,
         {"Write(hud,watch)", "EnableAutoReconnect", "MarkQuietDisconnect", "ReconnectAttempts=2",
          "Disconnect(0,0)", "RefreshConfigCopy"}},
        {ConnectionState::Connecting,
         true,
         true,
         true,
         false,
         {"Write(routing,hud,watch,ldap)", "EnableAutoReconnect", "ReconnectAttempts=1",
          "ReloadLdap", "RefreshConfigCopy"}},
        {ConnectionState::Connected, true, true, true, true, {"Write(routing,hud,watch,ldap)"}},
    };
    for (const WizardCase& c : cases) {
        // The state is an int, so the trace shows its number rather than a name.
        SCOPED_TRACE(c.state);
        SCOPED_TRACE(c.refuse ? "refused" : "saved");
        Log log;
        MemoryStore store(log);
        store.refuse = c.refuse;
        RecordingCallManager manager(log, store);
        manager.state = c.state;
        SetUpProfile(store.Config());
        const std::string serverBefore = store.Config().GetHudConfig().serverAddress;
        WinConfig copy(store.Config());
        // Each bool field sets its mark to 1 or 0.
        copy.GetRoutingConfig().changed = c.routing;
        copy.GetHudConfig().watchListChanged = c.watched;
        copy.GetLdapConfig().changed = c.ldap;
        // The server address changes without the copy's connection mark being set, yet every case
        // expects hud in the Write line.
        copy.GetHudConfig().serverAddress = "10.0.0.1";
        std::optional<SettingsWriteAnswer> told;
        SettingsWriteBack::ApplySetupWizard(
            copy, store, manager, [&told](const SettingsWriteAnswer& answer) { told = answer; });
        EXPECT_EQ(log, c.expected);
        ASSERT_TRUE(told.has_value());
        EXPECT_EQ(told->saved, !c.refuse);
        const HudConfig& hud = store.Config().GetHudConfig();
        EXPECT_EQ(hud.serverAddress, c.refuse ? serverBefore : "10.0.0.1");
        // Marks are checked only after a saved write; a refused one is covered by the server
        // address check above.
        if (!c.refuse) {
            EXPECT_EQ(hud.initialSetup, 0);
            EXPECT_EQ(hud.changed, 0);  // stored
        }
    }
}

}  // namespace
