#include "platform/SetAsideFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/WriteLog.h"
#include "platform/StringTable.h"

namespace {

constexpr uint32_t kStringSetAside = 4600;
constexpr uint32_t kStringLeftInPlace = 4601;

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Renames without ever replacing what is at to; false with errno set.
bool MoveNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: the name was free a moment ago, and only this console
    // writes in the folder.
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string TimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// "config.db" -> "config.unreadable-<time><n>.db"; a name without an extension gets the mark at
// its end.
std::string KeptName(const std::string& path, const std::string& time, int attempt) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) {
        dot = path.size();
    }
    std::string mark = ".unreadable-" + time;
    if (attempt > 1) {
        mark += "-" + std::to_string(attempt);
    }
    return path.substr(0, dot) + mark + path.substr(dot);
}

std::string Fill(std::string text, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string marker = "%" + std::to_string(i + 1);
        const size_t at = text.find(marker);
        if (at != std::string::npos) {
            text.replace(at, marker.size(), values[i]);
        }
    }
    return text;
}

}  // namespace

std::string SetAsideOutcome::Notice() const {
    if (Moved()) {
        return Fill(strings::Load(kStringSetAside), {path, reason, keptAs});
    }
    return Fill(strings::Load(kStringLeftInPlace), {path, reason, error});
}

SetAsideOutcome SetAsideFile(const std::string& path, const std::string& reason,
                             const std::vector<std::string>& companionSuffixes) {
    SetAsideOutcome outcome;
    outcome.path = path;
    outcome.reason = reason;
    const std::string time = TimeText();
    constexpr int kAttempts = 100;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const std::string kept = KeptName(path, time, attempt);
        bool taken = Exists(kept);
        for (const std::string& suffix : companionSuffixes) {
            taken = taken || Exists(kept + suffix);
        }
        if (taken) {
            continue;
        }
        // The companions go first: a journal left beside the new file would be played into it.
        std::vector<std::string> moved;
        bool failed = false;
        for (const std::string& suffix : companionSuffixes) {
            if (!Exists(path + suffix)) {
                continue;
            }
            if (!MoveNoReplace(path + suffix, kept + suffix)) {
                failed = true;
                break;
            }
            moved.push_back(suffix);
        }
        if (!failed && MoveNoReplace(path, kept)) {
            outcome.keptAs = kept;
            return outcome;
        }
        const int error = errno;
        for (const std::string& suffix : moved) {
            ::rename((kept + suffix).c_str(), (path + suffix).c_str());
        }
        if (error != EEXIST) {
            outcome.error = std::strerror(error);
            return outcome;
        }
    }
    outcome.error = "no free name to keep it under";
    return outcome;
}

void TellSetAside(const SetAsideOutcome& outcome,
                  const std::function<void(const std::string&)>& show) {
    const std::string notice = outcome.Notice();
    WriteLog("[PROFILE] %s\n", notice.c_str());
    if (show) {
        show(notice);
    }
}
