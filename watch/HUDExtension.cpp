/*
 * Empties an extension entry, and derives the SIP user part from the entry's address.
 */
#include "watch/HUDExtension.h"

void HUDExtension::Reset() {
    name.clear();
    display.clear();
    extension.clear();
    sipAddress.clear();
    sipUser.clear();
    line = -1;
    type = 0;
}

void HUDExtension::SetUserFromSipAddress() {
    std::string user = sipAddress;
    size_t colon = user.find(':');
    if (colon != std::string::npos) {
        // For "200@pbx:5060" the cut at the colon leaves "200@pbx", and the cut at the "@" leaves
        // "200".
        user.erase(colon);
    }
    size_t at = user.find('@');
    if (at != std::string::npos) {
        user.erase(at);
    }
    sipUser = user;
}
