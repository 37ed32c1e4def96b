#pragma once

#include <mutex>
#include <string>

// What a check learns for a later download in the same run of the console: the updater's file
// name and address, the digest and the version the description names. A check writes it on its
// thread; the dialogs and a later download read it, so every access takes the lock.
class UpdateSession {
public:
    // The updater program's file name on the server: "HalyxUpdater_" "Pro" "_x64.exe".
    static std::string UpdaterFileName();

    void SetLastUrl(const std::string& url);
    std::string LastUrl() const;
    void SetDescription(const std::string& version, const std::string& digest);
    std::string NewVersion() const;
    std::string ExpectedDigest() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::string lastUrl_;
    std::string newVersion_;
    std::string expectedDigest_;
};
