#pragma once

#include <string>

#include "profile/ProfileAccount.h"

class WinProfile;

// The account made when no profile opens at start-up. Its user and password are settings of the
// application (both "lumo" unless the application's settings say otherwise); the password is
// stored sealed like every other.
struct DefaultAccountSettings {
    std::string user = "lumo";
    std::string password = "lumo";
    std::string description = "Account created at first start";
};

// The default account: logged 1, login time the current local time ("%d-%m-%Y %H:%M:%S").
ProfileAccount MakeDefaultAccount(const DefaultAccountSettings& settings);

// The profile step of start-up: reads the accounts and loads the signed-in profile; when that
// fails and the accounts could be read, adds the default account (keeping whatever its folder
// already holds) and tries once more. false when no profile could be loaded.
bool OpenProfileAtStartUp(WinProfile& profile, const DefaultAccountSettings& settings);
