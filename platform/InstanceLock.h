#pragma once

#include <string>

// A named marker that a running process holds (in place of the desktop's named events): an
// exclusive lock on a file of that name in the user's runtime folder. The kernel drops the lock
// when the holder ends, however it ends, so a crashed console never blocks the next start.
// One owner thread.
class InstanceLock {
public:
    // The user's runtime folder: $XDG_RUNTIME_DIR when it is an absolute path, otherwise a
    // folder of this user's own under the system's temporary folder (made owner-only; a folder
    // of that name owned by someone else, or that is a link, is not used). Empty when none.
    static std::string RuntimeFolder();

    // The lock file of a name in a folder ("NAME.lock").
    static std::string PathFor(const std::string& folder, const std::string& name);

    explicit InstanceLock(std::string path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the marker; false when another holder has it or the file cannot be opened.
    bool Acquire();
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

    // True when some holder (another process, or another InstanceLock of this one) has the
    // marker now; the probe itself keeps nothing.
    static bool IsHeldElsewhere(const std::string& path);

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};
