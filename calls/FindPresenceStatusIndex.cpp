/*
 * Scans the configured statuses in order and returns the index of the first whose text matches
 * ignoring case, or -1.
 */
#include "calls/FindPresenceStatusIndex.h"

#include "profile/PresenceStatusList.h"
#include "xmlrpc/AsciiCase.h"

int FindPresenceStatusIndex(const PresenceStatusList& list, const std::string& text) {
    for (size_t i = 0; i < list.statuses.size(); ++i) {
        if (EqualsNoCase(list.statuses[i].status, text)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
