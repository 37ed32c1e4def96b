/*
 * Copies, resets and trims the update server address, whose held form ends in the download path
 * that loading appended.
 */
#include "profile/GeneralConfig.h"

#include <cstring>

GeneralConfig& GeneralConfig::operator=(const GeneralConfig& other) {
    updateServer = other.updateServer;
    userSet = other.userSet;
    return *this;
}

void GeneralConfig::Clear() {
    updateServer.clear();
    userSet = 0;
}

std::string GeneralConfig::StoredAddress() const {
    const size_t pathLength = std::strlen(kDownloadPath);
    if (updateServer.size() >= pathLength &&
        updateServer.compare(updateServer.size() - pathLength, pathLength, kDownloadPath) == 0) {
        return updateServer.substr(0, updateServer.size() - pathLength);
    }
    return updateServer;
}
