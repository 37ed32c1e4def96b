#include "setup/SettingsWriteBack.h"

#include <memory>

#include "base/WriteLog.h"
#include "calls/ConnectionStatus.h"
#include "profile/WinConfig.h"
#include "setup/SettingsCallManager.h"
#include "setup/SettingsStore.h"
#include "setup/SetupRules.h"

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

void SettingsWriteBack::ApplySettingsSheet(const WinConfig& copy, SettingsStore& store,
                                           SettingsCallManager& callManager,
                                           std::function<void(const SettingsWriteAnswer&)> done) {
    const WinConfig& live = store.Config();
    auto next = std::make_shared<WinConfig>(live);
    *next = copy;
    HudConfig& hud = next->GetHudConfig();
    hud.initialSetup = 0;
    const bool connectionChanged = hud.changed != 0;
    if (connectionChanged && live.GetHudConfig().serverAddress != hud.serverAddress) {
        // Another exchange has other extensions: the watched list starts again from the own one.
        hud.ClearWatchExtensions();
        hud.watchListChanged = 1;
    }
    // The cleared initial-setup flag is stored with the connection settings, changed or not.
    hud.changed = 1;
    if (hud.FindWatchExtension(hud.queueSipPhone) == nullptr) {
        SetupRules::AddOwnExtension(hud, false);
        hud.watchListChanged = 1;
    }
    const bool routingChanged = next->GetRoutingConfig().changed != 0;
    const bool watchedChanged = hud.watchListChanged != 0;
    const bool ldapChanged = next->GetLdapConfig().changed != 0;
    if (routingChanged) {
        WriteLog("[MAIN] ConfigChanged. Routing Settings changed\n");
    }
    if (connectionChanged) {
        WriteLog("[MAIN] ConfigChanged. Halyx Settings changed\n");
    }
    if (watchedChanged) {
        WriteLog("[MAIN] ConfigChanged. Watch Extensions changed\n");
    }
    if (ldapChanged) {
        WriteLog("[MAIN] ConfigChanged. LDAP Settings changed\n");
    }
    store.WriteChange(
        *next, [next, connectionChanged, watchedChanged, ldapChanged, &store, &callManager,
                done = std::move(done)](const SettingsWriteAnswer& answer) {
            if (!answer.saved) {
                WriteLog("[MAIN] The settings were not saved (%s): those in use stay\n",
                         answer.reason.c_str());
                done(answer);
                return;
            }
            WinConfig& config = store.Config();
            config = *next;
            HudConfig& current = config.GetHudConfig();
            current.initialSetup = 0;
            // The manager compares what it reads here with its own copy: the connection settings
            // first, then, with them in use, the watched list.
            current.changed = connectionChanged ? 1 : 0;
            if (connectionChanged) {
                callManager.OnConfigChanged();
            }
            current.changed = 0;
            if (watchedChanged) {
                callManager.OnConfigChanged();
                current.watchListEdited = 0;
            }
            // The file holds every record now.
            current.watchListChanged = 0;
            config.GetRoutingConfig().changed = 0;
            config.GetLdapConfig().changed = 0;
            if (ldapChanged) {
                if (store.IsLdapPaneOn()) {
                    store.ClearLdapSource();
                }
                if (store.HasContactStore()) {
                    store.ReloadLdap();
                }
            }
            if (connectionChanged || watchedChanged) {
                callManager.RefreshConfigCopy();
            }
            done(answer);
        });
}

void SettingsWriteBack::ApplySetupWizard(const WinConfig& copy, SettingsStore& store,
                                         SettingsCallManager& callManager,
                                         std::function<void(const SettingsWriteAnswer&)> done) {
    auto next = std::make_shared<WinConfig>(store.Config());
    *next = copy;
    HudConfig& hud = next->GetHudConfig();
    hud.initialSetup = 0;
    hud.changed = 1;
    const bool ldapChanged = next->GetLdapConfig().changed != 0;
    if (next->GetRoutingConfig().changed != 0) {
        WriteLog("[MAIN] OnShowWizard. Routing Settings changed\n");
    }
    if (hud.watchListChanged != 0) {
        WriteLog("[MAIN] OnShowWizard. Watch Extensions changed\n");
    }
    if (ldapChanged) {
        WriteLog("[MAIN] OnShowWizard. LDAP Settings changed\n");
    }
    store.WriteChange(*next, [next, ldapChanged, &store, &callManager,
                              done = std::move(done)](const SettingsWriteAnswer& answer) {
        if (!answer.saved) {
            WriteLog("[MAIN] The wizard's settings were not saved (%s): those in use stay\n",
                     answer.reason.c_str());
            done(answer);
            return;
        }
        // The link in use ends only now, to be made again with what the file holds.
        callManager.EnableAutoReconnect();
        if (callManager.ConnectionState() == ConnectionState::Connected) {
            callManager.MarkQuietDisconnect();
            callManager.SetReconnectAttempts(2);
            callManager.Disconnect(false, false);
        } else {
            callManager.SetReconnectAttempts(1);
        }
        WinConfig& config = store.Config();
        config = *next;
        // The file holds every record now.
        HudConfig& current = config.GetHudConfig();
        current.initialSetup = 0;
        current.changed = 0;
        current.watchListChanged = 0;
        config.GetRoutingConfig().changed = 0;
        config.GetLdapConfig().changed = 0;
        if (ldapChanged && store.HasContactStore()) {
            store.ReloadLdap();
        }
        // The manager compares its copy with the profile at the next change of the connection
        // settings; a copy from before the wizard would make a new port look like a new server,
        // which empties the watched list and the histories.
        callManager.RefreshConfigCopy();
        done(answer);
    });
}
