#include "setup/SettingsWriteBack.h"

#include "base/WriteLog.h"
#include "calls/ConnectionStatus.h"
#include "setup/SettingsCallManager.h"
#include "setup/SettingsStore.h"
#include "setup/SetupRules.h"
#include "store/WinConfig.h"

SettingsWriteBack::HistoryLoss SettingsWriteBack::HistoriesDeletedBy(const HudConfig& before,
                                                                     const HudConfig& after) {
    if (after.changed == 0) {
        return HistoryLoss::None;
    }
    if (before.serverAddress != after.serverAddress) {
        return HistoryLoss::NewServer;
    }
    return before.username != after.username ? HistoryLoss::NewUserName : HistoryLoss::None;
}

namespace {

// When the change of an OK does not reach the file, every record it saved is marked changed
// again, so that the next save (the exit's at the latest) writes it.
void CommitOrMarkAgain(SettingsStore& store) {
    if (store.CommitChange()) {
        return;
    }
    WinConfig& config = store.Config();
    config.GetHudConfig().changed = 1;
    config.GetHudConfig().watchListChanged = 1;
    config.GetRoutingConfig().changed = 1;
    config.GetLdapConfig().changed = 1;
}

}  // namespace

void SettingsWriteBack::ApplySettingsSheet(const WinConfig& copy, SettingsStore& store,
                                           SettingsCallManager& callManager) {
    store.BeginChange();
    WinConfig& config = store.Config();
    config = copy;
    HudConfig& hud = config.GetHudConfig();
    hud.initialSetup = 0;
    bool refreshCopy = false;

    if (config.GetRoutingConfig().changed != 0) {
        WriteLog("[MAIN] ConfigChanged. Routing Settings changed\n");
        store.SaveRoutingSettings();
    }
    if (hud.changed != 0) {
        WriteLog("[MAIN] ConfigChanged. Halyx Settings changed\n");
        callManager.OnConfigChanged();
        refreshCopy = true;
    } else {
        // The cleared initial-setup flag is stored with the connection settings.
        hud.changed = 1;
        store.SaveHudSettings();
    }
    if (hud.FindWatchExtension(hud.queueSipPhone) == nullptr) {
        SetupRules::AddOwnExtension(hud, false);
        if (hud.watchListChanged == 0) {
            hud.watchListChanged = 1;
            store.SaveWatchExtensionSettings();
        }
    }
    if (hud.watchListChanged != 0) {
        WriteLog("[MAIN] ConfigChanged. Watch Extensions changed\n");
        callManager.OnConfigChanged();
        store.SaveWatchExtensionSettings();
        hud.watchListEdited = 0;
        refreshCopy = true;
    }
    LdapConfig& ldap = config.GetLdapConfig();
    if (ldap.changed != 0) {
        WriteLog("[MAIN] ConfigChanged. LDAP Settings changed\n");
        store.SaveLdapSettings();
        if (store.IsLdapPaneOn()) {
            store.ClearLdapSource();
        }
        if (store.HasContactStore()) {
            store.ReloadLdap();
        }
    }
    if (config.GetRoutingConfig().changed != 0) {
        store.SaveHudSettings();
    }
    if (refreshCopy) {
        callManager.RefreshConfigCopy();
    }
    CommitOrMarkAgain(store);
}

void SettingsWriteBack::ApplySetupWizard(const WinConfig& copy, SettingsStore& store,
                                         SettingsCallManager& callManager) {
    callManager.EnableAutoReconnect();
    if (callManager.ConnectionState() == ConnectionState::Connected) {
        callManager.MarkQuietDisconnect();
        callManager.SetReconnectAttempts(2);
        callManager.Disconnect(false, false);
    } else {
        callManager.SetReconnectAttempts(1);
    }
    store.BeginChange();
    WinConfig& config = store.Config();
    config = copy;
    HudConfig& hud = config.GetHudConfig();
    hud.initialSetup = 0;
    hud.changed = 1;
    if (config.GetRoutingConfig().changed != 0) {
        WriteLog("[MAIN] OnShowWizard. Routing Settings changed\n");
        store.SaveRoutingSettings();
    }
    if (hud.watchListChanged != 0) {
        WriteLog("[MAIN] OnShowWizard. Watch Extensions changed\n");
        store.SaveWatchExtensionSettings();
    }
    if (config.GetLdapConfig().changed != 0) {
        WriteLog("[MAIN] OnShowWizard. LDAP Settings changed\n");
        store.SaveLdapSettings();
        if (store.HasContactStore()) {
            store.ReloadLdap();
        }
    }
    store.SaveHudSettings();
    CommitOrMarkAgain(store);
    // The manager compares its copy with the profile at the next change of the connection
    // settings; a copy from before the wizard would make a new port look like a new server, which
    // empties the watched list and the histories.
    callManager.RefreshConfigCopy();
}
