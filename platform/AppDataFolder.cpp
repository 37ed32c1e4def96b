/*
 * Builds the user's data folder path from XDG_DATA_HOME when it is absolute, else from HOME, then
 * appends the fixed application subfolders.
 */
#include "platform/AppDataFolder.h"

#include <cstdlib>

std::string GetAppDataFolder() {
    std::string base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative path here.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            return std::string();
        }
        base = std::string(home) + "/.local/share";
    }
    // Trailing slashes are dropped, so "/data//" becomes "/data" before the suffix; a lone "/" is
    // kept.
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base + "/Quorvel Technologies/Halyx/";
}
