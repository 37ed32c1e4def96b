#pragma once

#include <string>

// The folder of the application's data: the user's XDG data folder ($XDG_DATA_HOME when it is an
// absolute path, otherwise $HOME/.local/share), then "Quorvel Technologies", then "Halyx".
// Ends with a path separator; empty when neither variable gives a folder. The folder is not
// created here (the profile creates it owner-only when it first reads the accounts).
std::string GetAppDataFolder();
