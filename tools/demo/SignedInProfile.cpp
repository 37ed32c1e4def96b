#include "SignedInProfile.h"

#include "contacts/LdapConfig.h"
#include "platform/Picture.h"
#include "profile/HudConfig.h"
#include "profile/ProfileAccount.h"
#include "profile/WinConfig.h"
#include "profile/WinProfile.h"

bool WriteSignedInProfile(const SignedInProfile& wanted, std::string& error) {
    WinProfile profile(wanted.dataFolder, nullptr);
    profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
    profile.GetAccounts();
    ProfileAccount account;
    account.user = wanted.user;
    account.password = wanted.password;
    account.logged = 1;
    account.description = "Demo exchange on this machine";
    if (!profile.CreateProfile(account)) {
        error = "the profile cannot be made in " + wanted.dataFolder;
        return false;
    }
    profile.GetAccounts();
    if (!profile.LoadProfile()) {
        error = "the profile cannot be loaded from " + wanted.dataFolder;
        return false;
    }
    WinConfig& config = *profile.GetConfig();
    HudConfig& hud = config.GetHudConfig();
    hud.username = wanted.user;
    // As the setup wizard leaves it: the own phone is known before the first sign-in, so the
    // stored call history is recognised as the operator's at every start.
    hud.queueSipPhone = wanted.user;
    hud.password = wanted.password;
    hud.serverAddress = "127.0.0.1";
    hud.serverPort = wanted.port;
    hud.initialSetup = 0;
    hud.changed = 1;
    for (const std::string& extension : wanted.watched) {
        // Every card starts as a user's; the exchange's extension list gives each its own type
        // at the first sign-in.
        WatchExtension entry;
        entry.extension = extension;
        entry.type = 1;
        entry.line = 0;
        const auto picture = wanted.pictures.find(extension);
        if (picture != wanted.pictures.end() &&
            entry.SetPictureFromMemory(picture->second.data(), picture->second.size(),
                                       Picture::Format::Unknown) != 1) {
            error = "the picture of " + extension + " cannot be read";
            return false;
        }
        hud.watchExtensions.push_back(entry);
    }
    hud.watchListChanged = 1;
    WinLayout& layout = profile.GetLayout();
    layout.mainRect = Rect{20, 20, 1260, 780};
    // The phone over the history in the first column, the messenger over the voice mail beside
    // them.
    layout.SetPaneOn(3, 1);
    layout.SetPaneSite(3, 2);
    layout.SetPaneRect(3, 0, 216, 300, 700);
    layout.SetPaneOn(5, 1);
    layout.SetPaneSite(5, 1);
    layout.SetPaneRect(5, 306, 0, 646, 420);
    layout.SetPaneOn(4, 1);
    layout.SetPaneSite(4, 3);
    layout.SetPaneRect(4, 306, 426, 646, 700);
    if (!wanted.updateServer.empty()) {
        GeneralConfig& general = config.GetGeneralConfig();
        general.updateServer = wanted.updateServer + GeneralConfig::kDownloadPath;
        general.userSet = 1;
        general.changed = 1;
        config.SaveHalyxSettings();
    }
    if (wanted.directoryPort != 0) {
        LdapConfig& ldap = config.GetLdapConfig();
        ldap.serverAddress = "127.0.0.1";
        ldap.serverPort = wanted.directoryPort;
        ldap.base = wanted.directoryBase;
        ldap.nameAttribute = {"givenName", "sn"};
        ldap.numberAttribute = {"telephoneNumber", "mobile"};
        ldap.changed = 1;
        if (!config.SaveLdapSettings()) {
            error = "the directory settings cannot be stored";
            return false;
        }
    }
    config.SaveHudSettings();
    config.SaveWatchExtensionSettings();
    profile.SaveAppSettings();
    return true;
}
