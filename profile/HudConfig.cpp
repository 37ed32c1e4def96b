/*
 * Resets and copies the connection, border and card settings, and searches, swaps, sorts and
 * clears the watch list and the exchange's extension list. The lookups scan their list in order
 * and answer with the first entry that fits. The non-const watch lookup reuses the const one.
 */
#include "profile/HudConfig.h"

#include <algorithm>
#include <utility>

void HudConfig::SetDefaults() {
    username = "101";
    password.clear();
    serverAddress = kDefaultServerAddress;
    serverPort = 4849;
    secureConnection = 0;
    requestTimeout = 30;
    queueSipPhone.clear();
    queueSipUser.clear();
    ownDisplayName.clear();
    userBorder = 6;
    attBorder = 0;
    parkBorder = 16;
    acdBorder = 11;
    pagingBorder = 1;
    ownBorder = 13;
    confBorder = 3;
    cardType = 0;
    watchExtensions.clear();
    hudExtensions.clear();
}

void HudConfig::CopySettingsFrom(const HudConfig& other) {
    // The change flags are copied with the settings, so the target still marks for saving whatever
    // the source had changed.
    changed = other.changed;
    watchListChanged = other.watchListChanged;
    watchListEdited = other.watchListEdited;
    username = other.username;
    password = other.password;
    serverAddress = other.serverAddress;
    serverPort = other.serverPort;
    secureConnection = other.secureConnection;
    requestTimeout = other.requestTimeout;
    queueSipPhone = other.queueSipPhone;
    queueSipUser = other.queueSipUser;
    ownDisplayName = other.ownDisplayName;
    userBorder = other.userBorder;
    attBorder = other.attBorder;
    parkBorder = other.parkBorder;
    acdBorder = other.acdBorder;
    pagingBorder = other.pagingBorder;
    ownBorder = other.ownBorder;
    confBorder = other.confBorder;
    cardType = other.cardType;
    watchExtensions = other.watchExtensions;
}

const WatchExtension* HudConfig::FindWatchExtension(const std::string& extension) const {
    for (const WatchExtension& entry : watchExtensions) {
        if (entry.extension == extension) {
            return &entry;
        }
    }
    return nullptr;
}

WatchExtension* HudConfig::FindWatchExtension(const std::string& extension) {
    // The entry lives in this object's own vector, which the caller may change, so const is
    // removed from the pointer the const lookup found.
    return const_cast<WatchExtension*>(std::as_const(*this).FindWatchExtension(extension));
}

const HUDExtension* HudConfig::FindHudExtension(const std::string& extension) const {
    for (const HUDExtension& entry : hudExtensions) {
        if (entry.extension == extension) {
            return &entry;
        }
    }
    return nullptr;
}

// Example: with an exchange entry of extension "201" and type 3, "201" or that entry's SIP address
// gives 3, and "999" gives 1.
int HudConfig::GetExtensionType(const std::string& text) const {
    if (text.empty()) {
        return 0;
    }
    for (const HUDExtension& entry : hudExtensions) {
        if (entry.extension == text || entry.sipAddress == text) {
            return entry.type;
        }
    }
    return 1;
}

void HudConfig::SwapWatchExtensions(const std::string& a, const std::string& b) {
    // With equal names both pointers would find the same entries, so swapping changes nothing and
    // is skipped.
    if (a == b) {
        return;
    }
    WatchExtension* first = nullptr;
    WatchExtension* second = nullptr;
    // The loop never breaks, so with duplicate extensions each pointer ends on the last match. If
    // either name is absent, the list is left as it was.
    for (WatchExtension& entry : watchExtensions) {
        if (entry.extension == a) {
            first = &entry;
        }
        if (entry.extension == b) {
            second = &entry;
        }
    }
    if (first != nullptr && second != nullptr) {
        std::swap(*first, *second);
    }
}

void HudConfig::SortWatchExtensions(int column, bool ascending) {
    if (column < 0 || column > 2) {
        return;
    }
    // A stable sort keeps entries that compare equal in their previous order, so sorting by one
    // column after another keeps the earlier order among ties.
    std::stable_sort(watchExtensions.begin(), watchExtensions.end(),
                     [column, ascending](const WatchExtension& x, const WatchExtension& y) {
                         return WatchExtensionComesFirst(x, y, column, ascending);
                     });
}

void HudConfig::ClearWatchExtensions() {
    for (WatchExtension& entry : watchExtensions) {
        entry.ReleasePictures();
    }
    watchExtensions.clear();
}
