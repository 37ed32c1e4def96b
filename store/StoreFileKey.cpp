/*
 * Identifies a file by the device and inode that stat reports for its path, and compares that key
 * with a kept one to tell whether the name leads to the same file, to none, or to another.
 * NotAFileReason checks the type with lstat, and follows a link with stat; if either call fails,
 * it returns an empty string.
 */
#include "store/StoreFileKey.h"

#include <sys/stat.h>

#include "platform/StringTable.h"

namespace {}  // namespace

std::optional<StoreFileKey> FileKeyOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return StoreFileKey{st.st_dev, st.st_ino};
}

FileFate FateOf(const std::string& path, const StoreFileKey& opened) {
    const std::optional<StoreFileKey> now = FileKeyOf(path);
    if (!now) {
        return FileFate::Gone;
    }
    return *now == opened ? FileFate::Same : FileFate::Replaced;
}

std::string NotAFileReason(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return std::string();
    }
    // A link is what it leads to: one to /dev/null would take every write and keep nothing.
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) {
        return std::string();
    }
    if (S_ISFIFO(st.st_mode)) {
        return strings::Load(StringId::kNamedPipe);
    }
    if (S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return strings::Load(StringId::kDevice);
    }
    return std::string();
}
