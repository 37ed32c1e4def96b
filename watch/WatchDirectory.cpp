/*
 * Resolves the name the console shows for an extension: the directory's watch list is asked first,
 * then the exchange's list.
 */
#include "watch/WatchDirectory.h"

#include "watch/HUDExtension.h"
#include "watch/WatchExtension.h"

std::string ExtensionName(const WatchDirectory& directory, const std::string& extension) {
    // A watched entry whose display name is empty falls through to the exchange's entry rather
    // than giving empty text.
    if (const WatchExtension* watched = directory.FindWatchExtension(extension)) {
        if (!watched->GetDisplayName().empty()) {
            return watched->GetDisplayName();
        }
    }
    if (const HUDExtension* known = directory.FindHudExtension(extension)) {
        return known->name;
    }
    return {};
}
