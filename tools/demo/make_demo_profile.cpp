// Writes a ready-made profile for trying the console against the demo exchange: the account
// signed in, the exchange on loopback, the setup wizard already done and a watch list.
//
//   halyx_demo_profile DATA_FOLDER PORT USER PASSWORD EXTENSION...
//
// DATA_FOLDER is the application's data folder (ends with '/'); the key that seals the stored
// password goes into a key file there, never into the desktop's keyring.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/HudConfig.h"
#include "store/ProfileAccount.h"
#include "store/WinConfig.h"
#include "store/WinProfile.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s DATA_FOLDER PORT USER PASSWORD EXTENSION...\n", argv[0]);
        return 2;
    }
    WinProfile profile(argv[1], nullptr);
    profile.SetKeyBackend(ProfileKeyStore::Backend::FileOnly);
    profile.GetAccounts();
    ProfileAccount account;
    account.user = argv[3];
    account.password = argv[4];
    account.logged = 1;
    account.description = "Demo exchange on this machine";
    if (!profile.CreateProfile(account)) {
        std::fprintf(stderr, "the profile cannot be made in %s\n", argv[1]);
        return 1;
    }
    profile.GetAccounts();
    if (!profile.LoadProfile()) {
        std::fprintf(stderr, "the profile cannot be loaded from %s\n", argv[1]);
        return 1;
    }
    WinConfig& config = *profile.GetConfig();
    HudConfig& hud = config.GetHudConfig();
    hud.username = argv[3];
    hud.password = argv[4];
    hud.serverAddress = "127.0.0.1";
    hud.serverPort = std::atoi(argv[2]);
    hud.initialSetup = 0;
    hud.changed = 1;
    for (int i = 5; i < argc; ++i) {
        WatchExtension entry;
        entry.extension = argv[i];
        entry.type = 1;
        entry.line = 0;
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
    config.SaveHudSettings();
    config.SaveWatchExtensionSettings();
    profile.SaveAppSettings();
    return 0;
}
