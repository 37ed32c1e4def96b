#include "profile/DefaultAccount.h"

#include <ctime>

#include "profile/WinProfile.h"

ProfileAccount MakeDefaultAccount(const DefaultAccountSettings& settings) {
    ProfileAccount account;
    account.user = settings.user;
    account.password = settings.password;
    account.logged = 1;
    account.description = settings.description;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d-%m-%Y %H:%M:%S", &local);
    account.login_time = text;
    return account;
}

bool OpenProfileAtStartUp(WinProfile& profile, const DefaultAccountSettings& settings) {
    // Everything is read at once here: each store's reads share one lock on its file.
    struct HeldReads {
        WinProfile& profile;
        ~HeldReads() { profile.HoldReadsTogether(false); }
    } held{profile};
    profile.HoldReadsTogether(true);
    profile.GetAccounts();
    if (profile.LoadProfile()) {
        return true;
    }
    // Accounts that cannot be read are not "no account": a default account would stand in for
    // the operator's, and could not be stored beside them anyway.
    if (!profile.AccountsRead()) {
        return false;
    }
    profile.CreateProfile(MakeDefaultAccount(settings));
    profile.GetAccounts();
    return profile.LoadProfile();
}
