#include "calls/VoiceMailFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool BuildVoiceMailFilePath(const std::string& folder, int32_t messageId, int64_t time,
                            uint32_t flags, std::string& path) {
    if (folder.empty()) {
        return false;
    }
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11) {
        return false;
    }
    const char* extension = "";
    if ((flags & kVoiceMailFax) != 0) {
        extension = "tif";
    } else if ((flags & kVoiceMailVoice) != 0) {
        extension = "wav";
    }
    char name[128];
    std::snprintf(name, sizeof(name), "%02d-%s-%04d_%02d-%02d-%02d_mail%d.%s", local.tm_mday,
                  kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, messageId, extension);
    if (!IsPlainFileName(name)) {
        return false;
    }
    path = folder;
    if (path.back() != '/') {
        path += '/';
    }
    path += name;
    return true;
}

std::string GetMediaFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return "Media/";
    }
    return MediaFolderOf(program.string());
}

std::string MediaFolderOf(const std::string& programPath) {
    const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
    const std::filesystem::path beside = folder / "Media";
    const std::filesystem::path installed = folder.parent_path() / "share" / "halyx" / "Media";
    std::error_code error;
    if (!std::filesystem::is_directory(beside, error) &&
        std::filesystem::is_directory(installed, error)) {
        return installed.string() + "/";
    }
    return beside.string() + "/";
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
