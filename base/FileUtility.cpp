#include "base/FileUtility.h"

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace FileUtility {

bool IsDirExist(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool IsFileExist(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

int CreateDir(const std::string& path) {
    if (path.empty()) {
        return -1;
    }
    std::error_code ec;
    fs::path target(path);
    // Create parents one by one so every new folder gets owner-only rights.
    fs::path current;
    for (const auto& part : target) {
        current /= part;
        if (part.empty() || fs::is_directory(current, ec)) {
            continue;
        }
        if (!fs::create_directory(current, ec)) {
            const std::error_code made = ec;
            if (!fs::is_directory(current, ec)) {
                // Something else stands in the folder's place, or the creation itself failed.
                errno = fs::exists(current, ec) ? ENOTDIR : (made ? made.value() : EIO);
                return -1;
            }
        }
        fs::permissions(current, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return fs::is_directory(target, ec) ? 0 : -1;
}

int RemoveDirOrFile(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    return ec ? -1 : 0;
}

}  // namespace FileUtility
