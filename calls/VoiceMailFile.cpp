/*
 * Names voice-mail files from a message's id, time and kind, finds which files of a folder belong
 * to a set of messages, and locates the media folder of the running program. VoiceMailFilesIn
 * keeps to one naming rule by rebuilding each candidate name with BuildVoiceMailFilePath and
 * comparing it with the file found, so finding and naming agree.
 */
#include "calls/VoiceMailFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <unordered_map>

namespace {

// Indexed by tm_mon, 0 to 11, so the names come out in English whatever the locale.
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // The three-character string keeps the NUL as a character to look for; a plain literal would
    // end before it.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool BuildVoiceMailFilePath(const std::string& folder, int32_t messageId, int64_t time,
                            uint32_t flags, std::string& path) {
    if (folder.empty()) {
        return false;
    }
    const std::time_t seconds = static_cast<std::time_t>(time);
    std::tm local{};
    // The month range check guards the kMonths index below.
    if (localtime_r(&seconds, &local) == nullptr || local.tm_mon < 0 || local.tm_mon > 11) {
        return false;
    }
    const char* extension = "";
    // Fax is tested first, so flags 3, with both bits, gives "tif".
    if ((flags & kVoiceMailFax) != 0) {
        extension = "tif";
    } else if ((flags & kVoiceMailVoice) != 0) {
        extension = "wav";
    }
    char name[128];
    // tm_year counts from 1900; snprintf truncates to the 128-byte buffer, and the result is
    // checked as a plain name before it joins the folder.
    std::snprintf(name, sizeof(name), "%02d-%s-%04d_%02d-%02d-%02d_mail%d.%s", local.tm_mday,
                  kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, messageId, extension);
    if (!IsPlainFileName(name)) {
        return false;
    }
    path = folder;
    // folder is not empty here, so back() is valid; the slash is added only when it is missing.
    if (path.back() != '/') {
        path += '/';
    }
    path += name;
    return true;
}

std::vector<std::string> VoiceMailFilesIn(const std::string& folder,
                                          const std::vector<std::unique_ptr<VoiceMailRow>>& rows) {
    std::vector<std::string> found;
    if (folder.empty() || rows.empty()) {
        return found;
    }
    // A multimap because rows may share an id; each then gets its own candidate name from its time
    // and type.
    std::unordered_multimap<int32_t, const VoiceMessage*> byId;
    byId.reserve(rows.size());
    for (const auto& row : rows) {
        byId.emplace(static_cast<int32_t>(row->message.id), &row->message);
    }
    std::error_code error;
    // A directory error ends the listing quietly, with whatever files were found so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        // "<time>_mail<id>.<ext>": the id names the messages whose file it may be.
        const std::string name = entry->path().filename().string();
        // Example "x_mail12.wav": mail is 1 and dot is 8, so the digits are the two characters
        // from index 6, "12"; the last "_mail" counts, with the first dot after it.
        const size_t mail = name.rfind("_mail");
        const size_t dot = name.find('.', mail == std::string::npos ? 0 : mail);
        if (mail == std::string::npos || dot == std::string::npos) {
            continue;
        }
        int32_t id = 0;
        const std::string_view digits(name.data() + mail + 5, dot - mail - 5);
        const auto [rest, parsed] =
            std::from_chars(digits.data(), digits.data() + digits.size(), id);
        // The digits must parse whole: "_mail12a.wav" or "_mail.wav" is skipped.
        if (parsed != std::errc() || rest != digits.data() + digits.size()) {
            continue;
        }
        const auto [first, last] = byId.equal_range(id);
        for (auto candidate = first; candidate != last; ++candidate) {
            const VoiceMessage& message = *candidate->second;
            std::string path;
            std::error_code notFile;
            // Only a name that rebuilds exactly from a message's id, time and type counts, and it
            // must be a regular file; the break lists a file once even when several messages match
            // it.
            if (BuildVoiceMailFilePath(folder, id, message.startTime,
                                       static_cast<uint32_t>(message.type), path) &&
                std::filesystem::path(path).filename() == name && entry->is_regular_file(notFile)) {
                found.push_back(std::move(path));
                break;
            }
        }
    }
    return found;
}

std::string GetMediaFolder() {
    std::error_code error;
    // On Linux this link gives the running program's path; without it the relative "Media/" is
    // used.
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
    // The installed folder wins only when no Media folder sits beside the program.
    if (!std::filesystem::is_directory(beside, error) &&
        std::filesystem::is_directory(installed, error)) {
        return installed.string() + "/";
    }
    return beside.string() + "/";
}

bool FileExists(const std::string& path) {
    struct stat info {};
    // True only for a regular file; a directory or a failed stat gives false.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
