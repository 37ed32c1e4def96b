/*
 * Keeps what a check learns behind one mutex. Each setter and getter locks it for the whole
 * access, and each getter returns a copy, so a reader on another thread never sees a string while
 * it is being written.
 */
#include "update/UpdateSession.h"

std::string UpdateSession::UpdaterFileName() {
    return std::string("HalyxUpdater_") + "Pro" + "_x64.exe";
}

void UpdateSession::SetLastUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    lastUrl_ = url;
}

std::string UpdateSession::LastUrl() const {
    std::lock_guard lock(mutex_);
    return lastUrl_;
}

// Both fields are written under a single lock, so a reader gets the version and the digest of the
// same description.
void UpdateSession::SetDescription(const std::string& version, const std::string& digest) {
    std::lock_guard lock(mutex_);
    newVersion_ = version;
    expectedDigest_ = digest;
}

std::string UpdateSession::NewVersion() const {
    std::lock_guard lock(mutex_);
    return newVersion_;
}

std::string UpdateSession::ExpectedDigest() const {
    std::lock_guard lock(mutex_);
    return expectedDigest_;
}

// Empties all three fields under one lock. A later Download would then get an empty address until
// a new Check sets one.
void UpdateSession::Clear() {
    std::lock_guard lock(mutex_);
    lastUrl_.clear();
    newVersion_.clear();
    expectedDigest_.clear();
}
