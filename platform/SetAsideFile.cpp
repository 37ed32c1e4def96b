#include "platform/SetAsideFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/WriteLog.h"
#include "platform/StringTable.h"

namespace {

// The marks of a kept file's name: a file that could not be read (or is not the profile's), and
// a companion that is not its store's.
constexpr char kUnreadableMark[] = "unreadable";
constexpr char kForeignMark[] = "foreign";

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

// "config.db" -> "config.<mark>-<time><n>.db"; a name without an extension gets the mark at its
// end.
std::string KeptName(const std::string& path, const char* kind, const std::string& time,
                     int attempt) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart) {
        dot = path.size();
    }
    std::string mark = std::string(".") + kind + "-" + time;
    if (attempt > 1) {
        mark += "-" + std::to_string(attempt);
    }
    return path.substr(0, dot) + mark + path.substr(dot);
}

std::string NotePath(const std::string& path) {
    return path + ".set-aside";
}

// Writes what the operator is to be told into the note and makes it last: the note's bytes, then
// its name in the folder. companionOf: the store a companion set aside alone lay beside.
bool WriteNote(const std::string& path, const std::string& keptAs, const std::string& reason,
               const std::string& companionOf) {
    const std::string note = NotePath(path);
    const int fd =
        ::open(note.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    // The texts are kept apart by a NUL, which no path or reason holds.
    std::string text = keptAs + '\0' + reason;
    if (!companionOf.empty()) {
        text += '\0' + companionOf;
    }
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    const size_t slash = note.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : note.substr(0, slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (!written) {
        ::unlink(note.c_str());
    }
    return written;
}

}  // namespace

std::string SetAsideOutcome::Notice() const {
    if (!Moved()) {
        return strings::Load(StringId::kLeftInPlace, {path, reason, error});
    }
    if (!notReplaced.empty()) {
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        return strings::Load(StringId::kNotReplaced, {path, reason, keptAs, notReplaced, folder});
    }
    switch (cause) {
        case Cause::NotItsCompanion:
            return strings::Load(StringId::kNotItsCompanion,
                                 {path, companionOf, reason, companionOf, keptAs});
        case Cause::NotOwn:
            return strings::Load(StringId::kNotOwn, {path, reason, keptAs});
        case Cause::ReplacedWhileOpen:
            return strings::Load(StringId::kReplacedWhileOpen, {path, keptAs});
        case Cause::Unreadable:
            break;
    }
    return strings::Load(StringId::kSetAside, {path, reason, keptAs});
}

namespace {

// Moves the companions of path that exist, and path itself unless companionsOnly, to the kept
// name with the mark; see SetAsideFile and SetAsideCompanions.
SetAsideOutcome MoveAside(const std::string& path, const std::string& reason,
                          const std::vector<std::string>& companionSuffixes, bool companionsOnly) {
    SetAsideOutcome outcome;
    // A companion set aside alone is named by the first of them; its store stays.
    const std::string named = companionsOnly ? path + companionSuffixes.front() : path;
    outcome.path = named;
    outcome.reason = reason;
    if (companionsOnly) {
        outcome.cause = SetAsideOutcome::Cause::NotItsCompanion;
        outcome.companionOf = path;
    }
    const char* kind = companionsOnly ? kForeignMark : kUnreadableMark;
    const std::string time = TimeText();
    constexpr int kAttempts = 100;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const std::string kept = KeptName(path, kind, time, attempt);
        bool taken = !companionsOnly && Exists(kept);
        for (const std::string& suffix : companionSuffixes) {
            taken = taken || Exists(kept + suffix);
        }
        if (taken) {
            continue;
        }
        const std::string keptAs = companionsOnly ? kept + companionSuffixes.front() : kept;
        // Without the note a crash after the move would leave the operator untold; a note that
        // cannot be written stops nothing, for the notice still follows in this run.
        const bool noted = WriteNote(named, keptAs, reason, outcome.companionOf);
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
        if (!failed && (companionsOnly || MoveNoReplace(path, kept))) {
            if (companionsOnly && moved.empty()) {
                // Gone meanwhile (its own writer ended and removed it): nothing was kept.
                if (noted) {
                    ::unlink(NotePath(named).c_str());
                }
                outcome.error = std::strerror(ENOENT);
                return outcome;
            }
            outcome.keptAs = keptAs;
            return outcome;
        }
        const int error = errno;
        std::string stranded;
        for (const std::string& suffix : moved) {
            if (!MoveNoReplace(kept + suffix, path + suffix)) {
                // The file stays, but its companion does not come back: whoever looks at the
                // file must know where its journal went, for the file is incomplete without it.
                stranded += "; " + path + suffix + " stays as " + kept + suffix + " (" +
                            std::strerror(errno) + ")";
            }
        }
        if (noted) {
            ::unlink(NotePath(named).c_str());
        }
        if (error != EEXIST || !stranded.empty()) {
            outcome.error = std::strerror(error) + stranded;
            return outcome;
        }
    }
    outcome.error = "no free name to keep it under";
    return outcome;
}

}  // namespace

SetAsideOutcome SetAsideFile(const std::string& path, const std::string& reason,
                             const std::vector<std::string>& companionSuffixes) {
    return MoveAside(path, reason, companionSuffixes, false);
}

SetAsideOutcome SetAsideCompanions(const std::string& path,
                                   const std::vector<std::string>& suffixes,
                                   const std::string& reason) {
    if (suffixes.empty()) {
        SetAsideOutcome outcome;
        outcome.path = path;
        outcome.error = "nothing to set aside";
        return outcome;
    }
    return MoveAside(path, reason, suffixes, true);
}

std::optional<SetAsideOutcome> PendingSetAside(const std::string& path) {
    const int fd = ::open(NotePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    const size_t split = text.find('\0');
    SetAsideOutcome outcome;
    outcome.path = path;
    if (split != std::string::npos) {
        outcome.keptAs = text.substr(0, split);
        outcome.reason = text.substr(split + 1);
        // A companion's note names the store it lay beside too.
        const size_t store = outcome.reason.find('\0');
        if (store != std::string::npos) {
            outcome.companionOf = outcome.reason.substr(store + 1);
            outcome.reason.resize(store);
            outcome.cause = SetAsideOutcome::Cause::NotItsCompanion;
        }
    }
    if (outcome.keptAs.empty() || !Exists(outcome.keptAs)) {
        ::unlink(NotePath(path).c_str());
        return std::nullopt;
    }
    return outcome;
}

void TellSetAside(const SetAsideOutcome& outcome,
                  const std::function<void(const std::string&)>& show) {
    const std::string notice = outcome.Notice();
    WriteLog("[PROFILE] %s\n", notice.c_str());
    if (show) {
        show(notice);
    }
    DropSetAsideNote(outcome);
}

void DropSetAsideNote(const SetAsideOutcome& outcome) {
    if (outcome.Moved()) {
        ::unlink(NotePath(outcome.path).c_str());
    }
}
