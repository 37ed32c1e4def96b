#pragma once

#include <memory>
#include <string>

#include "StoreTestSupport.h"
#include "store/ProfileAccount.h"
#include "store/WinProfile.h"

// A signed-in profile in a temporary base folder, as the application opens it at start-up.
struct LoadedProfile {
    LoadedProfile() { Open(); }

    // Opens the same folder again as a new run of the program would.
    void Reopen() {
        profile.reset();
        Open();
    }

    WinProfile& operator*() { return *profile; }
    WinProfile* operator->() { return profile.get(); }

    CapturedLog log;
    TempDir dir;
    std::unique_ptr<WinProfile> profile;

private:
    void Open() {
        profile = std::make_unique<WinProfile>(dir.Base(), &log.stream);
        if (profile->GetAccounts() == 0) {
            ProfileAccount account;
            account.user = "101";
            account.password = "pw";
            account.logged = 1;
            account.login_time = "01-02-2024 10:11:12";
            profile->CreateProfile(account);
            profile->GetAccounts();
        }
        loaded = profile->LoadProfile();
    }

public:
    bool loaded = false;
};
