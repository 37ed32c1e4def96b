/*
 * Answers every look-up as missing: each method clears its output and returns false, and
 * NewSession gives no session, so callers see Outlook as not installed.
 */
#include "platform/OutlookPlatform.h"

bool OutlookPlatform::QueryComponentPathLength(const std::string&, const std::string&, int,
                                               size_t& length) {
    length = 0;
    return false;
}

bool OutlookPlatform::GetComponentPath(const std::string&, const std::string&, int, size_t,
                                       std::string& path) {
    path.clear();
    return false;
}

bool OutlookPlatform::GetFileVersion(const std::string&, size_t, std::string& version) {
    version.clear();
    return false;
}

std::unique_ptr<MapiSession> OutlookPlatform::NewSession() {
    return nullptr;
}
