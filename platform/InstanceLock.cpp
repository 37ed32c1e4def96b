#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

int OpenLockFile(const std::string& path) {
    // O_NOFOLLOW: a link planted under the marker's name cannot redirect the open.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 || (errno != EROFS && errno != EACCES)) {
        return fd;
    }
    // A folder that cannot be written (a disk remounted read-only) still takes a lock: on the
    // marker a console left there before, else on the folder itself. Every console that finds
    // the folder so locks the same thing, so one of them holds it; only the note is lost.
    const int existing = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (existing >= 0 || errno != ENOENT) {
        return existing;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    return ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool IsOwnPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0077) == 0;
}

}  // namespace

std::string InstanceLock::RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return runtime;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    const std::string folder = base + "/halyx-runtime-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return IsOwnPrivateFolder(folder) ? folder : std::string();
}

std::string InstanceLock::PathFor(const std::string& folder, const std::string& name) {
    return folder + "/" + name + ".lock";
}

InstanceLock::InstanceLock(std::string path, Holds holds) : path_(std::move(path)), holds_(holds) {}

InstanceLock::~InstanceLock() {
    Release();
}

InstanceLock::Result InstanceLock::AcquireFolder(bool& unsupported) {
    unsupported = false;
    const size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash);
    const int fd =
        ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return Result::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Result::HeldElsewhere;
        }
        unsupported = error == EBADF || error == ENOLCK || error == EOPNOTSUPP;
        error_ = std::strerror(error);
        return Result::Unusable;
    }
    folderFd_ = fd;
    return Result::Taken;
}

InstanceLock::Result InstanceLock::Acquire() {
    error_.clear();
    if (fd_ >= 0 || folderFd_ >= 0) {
        return Result::Taken;
    }
    bool unsupported = false;
    if (holds_ == Holds::Folder) {
        const Result folder = AcquireFolder(unsupported);
        if (folder != Result::Taken && !unsupported) {
            return folder;
        }
        error_.clear();
    }
    int fd = -1;
    if (folderFd_ >= 0) {
        // The folder is held: the file is the note's, and the lock of a holder that locks the
        // file alone. A folder that cannot be written loses only the note.
        fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && (errno == EROFS || errno == EACCES)) {
            fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0 && errno == ENOENT) {
                return Result::Taken;
            }
        }
    } else {
        fd = OpenLockFile(path_);
    }
    if (fd < 0) {
        // A folder that cannot be written is no sign of another console.
        error_ = std::strerror(errno);
        Release();
        return Result::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        Release();
        if (error == EWOULDBLOCK) {
            // A holder of the file alone holds the marker too.
            return Result::HeldElsewhere;
        }
        error_ = std::strerror(error);
        return Result::Unusable;
    }
    fd_ = fd;
    return Result::Taken;
}

void InstanceLock::Release() {
    // Closing drops the lock; the file stays for the next holder.
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (folderFd_ >= 0) {
        ::close(folderFd_);
        folderFd_ = -1;
    }
}

bool InstanceLock::WriteNote(const std::string& note) {
    if (fd_ < 0 || note.size() > kMaxNote || ::ftruncate(fd_, 0) != 0) {
        return false;
    }
    size_t written = 0;
    while (written < note.size()) {
        const ssize_t n = ::pwrite(fd_, note.data() + written, note.size() - written,
                                   static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

std::string InstanceLock::ReadNote(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return {};
    }
    std::string note(kMaxNote, '\0');
    size_t read = 0;
    while (read < note.size()) {
        const ssize_t n = ::read(fd, note.data() + read, note.size() - read);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        read += static_cast<size_t>(n);
    }
    ::close(fd);
    note.resize(read);
    return note;
}

bool InstanceLock::IsHeldElsewhere(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;  // never made: nobody holds it
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
