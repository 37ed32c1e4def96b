#pragma once

#include <cstddef>
#include <string>

// A named marker that a running process holds (in place of the desktop's named events): an
// exclusive lock on a file of that name in a folder (the updater's in the user's runtime folder),
// or on the folder itself (the console's profile folder), for a copy tool that replaces the file
// (rsync writes a new one and renames it over the old) hands a second holder a file nobody locks,
// while nothing replaces the folder a holder has open. The kernel drops the lock when the holder
// ends, however it ends, so a crashed console never blocks the next start. The holder may leave a
// short note in the file for whoever finds the marker held (where to reach it). One owner
// thread.
class InstanceLock {
public:
    // What an attempt to take the marker found.
    enum class Result {
        Taken,          // the marker is this object's now
        HeldElsewhere,  // another holder has it
        Unusable,       // the file cannot be opened or locked: Error() says why
    };

    // The user's runtime folder: $XDG_RUNTIME_DIR when it is an absolute path, otherwise a
    // folder of this user's own under the system's temporary folder (made owner-only; a folder
    // of that name owned by someone else, or that is a link, is not used). Empty when none.
    static std::string RuntimeFolder();

    // The lock file of a name in a folder ("NAME.lock").
    static std::string PathFor(const std::string& folder, const std::string& name);

    // What the lock is held on: the file at path, or the folder it lies in (and the file too,
    // where it can be had, for a holder that locks the file alone). A folder whose file system
    // cannot lock folders (a network folder that locks byte ranges only) is held by its file.
    enum class Holds { File, Folder };

    explicit InstanceLock(std::string path, Holds holds = Holds::File);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result Acquire();
    void Release();
    bool IsHeld() const { return fd_ >= 0 || folderFd_ >= 0; }
    // Why the last Acquire found the marker unusable.
    const std::string& Error() const { return error_; }

    // The holder's note replaces what the file held; false when it cannot be written.
    bool WriteNote(const std::string& note);
    // The note a holder left in the file at path: at most kMaxNote bytes, empty when none.
    static constexpr size_t kMaxNote = 4096;
    static std::string ReadNote(const std::string& path);

    // True when some holder (another process, or another InstanceLock of this one) has the
    // marker's file now; the probe itself keeps nothing.
    static bool IsHeldElsewhere(const std::string& path);

    const std::string& Path() const { return path_; }

private:
    // The folder's lock: taken, held by another, or not to be had on this file system (EBADF,
    // ENOLCK, EOPNOTSUPP), when the file is locked in its place.
    Result AcquireFolder(bool& unsupported);

    std::string path_;
    Holds holds_;
    std::string error_;
    // The file (the lock and the note, or the note alone) and the folder while held.
    int fd_ = -1;
    int folderFd_ = -1;
};
