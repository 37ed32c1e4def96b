#include "store/DiskCause.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/StringTable.h"
#include "platform/SystemErrorText.h"

namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string UserName(uid_t uid) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

// The file system of the folder has space left but no file entries: new files (a journal) fail
// with "no space left" though writes into the file go through.
bool NoEntriesLeft(const std::string& folder) {
    struct statvfs disk {};
    return ::statvfs(folder.c_str(), &disk) == 0 && disk.f_files > 0 && disk.f_favail == 0 &&
           disk.f_bavail > 0;
}

bool ReadOnlyFileSystem(const std::string& folder) {
    struct statvfs disk {};
    return ::statvfs(folder.c_str(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0;
}

// The connection's own file: what SQLite holds open, so that asking it never takes a descriptor
// of ours whose close would end SQLite's locks on the file.
sqlite3_file* MainFile(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (db == nullptr ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        return nullptr;
    }
    return file;
}

// The errno the file layer kept of the main file's last failure; 0 for none.
int LastFileErrno(sqlite3* db) {
    int error = 0;
    if (db == nullptr ||
        sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &error) != SQLITE_OK) {
        return 0;
    }
    return error;
}

// SQLite takes a lock that the file system refuses to keep (ENOLCK) for another process's lock:
// asking whether the file is locked meets the same refusal, as an error with its errno.
int LockRefusal(sqlite3* db) {
    sqlite3_file* file = MainFile(db);
    if (file == nullptr || file->pMethods->xCheckReservedLock == nullptr) {
        return 0;
    }
    int reserved = 0;
    if (file->pMethods->xCheckReservedLock(file, &reserved) == SQLITE_OK) {
        return 0;
    }
    const int error = LastFileErrno(db);
    return error != 0 ? error : ENOLCK;
}

// A file SQLite calls damaged may be one the disk cannot read: its first bytes tell.
int ReadRefusal(sqlite3* db) {
    sqlite3_file* file = MainFile(db);
    if (file == nullptr || file->pMethods->xRead == nullptr) {
        return 0;
    }
    char header[100];
    const int rc = file->pMethods->xRead(file, header, sizeof header, 0);
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ) {
        return 0;
    }
    const int error = LastFileErrno(db);
    return error != 0 ? error : EIO;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why a file could not be opened: its folder went, it is a folder, another user's, or no file
// entry or space is left for its journal; else the errno SQLite kept.
std::string OpenCause(const std::string& path, int systemError) {
    const std::string folder = FolderOf(path);
    if (IsFolder(path)) {
        return strings::Load(StringId::kFolderNotFile);
    }
    std::string user;
    const std::string owner = ForeignOwner(path, &user);
    if (!owner.empty()) {
        return strings::Load(StringId::kOtherUsersFile, {owner, user});
    }
    if (!IsFolder(folder)) {
        return SystemErrorText(ENOENT);
    }
    if (NoEntriesLeft(folder)) {
        return strings::Load(StringId::kNoEntriesLeft);
    }
    if (systemError == ENOSPC || systemError == EDQUOT || systemError == EROFS ||
        systemError == EACCES || systemError == EPERM || systemError == EIO ||
        systemError == ESTALE) {
        return SystemErrorText(systemError);
    }
    if (ReadOnlyFileSystem(folder)) {
        return SystemErrorText(EROFS);
    }
    return systemError != 0 ? SystemErrorText(systemError) : std::string();
}

}  // namespace

std::string ForeignOwner(const std::string& path, std::string* user) {
    const uid_t self = ::geteuid();
    if (user != nullptr) {
        *user = UserName(self);
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (st.st_uid != self &&
            ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES) {
            return UserName(st.st_uid);
        }
        return std::string();
    }
    // A folder that shuts this user out hides whatever is in it.
    const std::string folder = FolderOf(path);
    if (errno == EACCES && ::stat(folder.c_str(), &st) == 0 && st.st_uid != self) {
        return UserName(st.st_uid);
    }
    if (errno == ENOENT && ::stat(folder.c_str(), &st) == 0 && st.st_uid != self &&
        ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && errno == EACCES) {
        return UserName(st.st_uid);
    }
    return std::string();
}

std::string DiskCauseWords(int code, int systemError) {
    switch (code & 0xFF) {
        case SQLITE_FULL:
            // SQLite keeps no errno of its own for a full disk.
            return SystemErrorText(ENOSPC);
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            return systemError != 0 ? SystemErrorText(systemError) : std::string();
        default:
            return std::string();
    }
}

DiskCause FindDiskCause(sqlite3* db, int code, int systemError, const std::string& path) {
    DiskCause cause{code, std::string()};
    const bool onDisk = !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0;
    if (!onDisk) {
        cause.words = DiskCauseWords(code, systemError);
        return cause;
    }
    const std::string folder = FolderOf(path);
    switch (code & 0xFF) {
        case SQLITE_FULL:
            cause.words = NoEntriesLeft(folder) ? strings::Load(StringId::kNoEntriesLeft)
                                                : SystemErrorText(ENOSPC);
            break;
        case SQLITE_IOERR:
            if (systemError == ENOSPC && NoEntriesLeft(folder)) {
                cause.words = strings::Load(StringId::kNoEntriesLeft);
            } else if (systemError != 0) {
                cause.words = SystemErrorText(systemError);
            }
            break;
        case SQLITE_CANTOPEN:
            cause.words = OpenCause(path, systemError);
            break;
        case SQLITE_READONLY: {
            if (code == SQLITE_READONLY_DBMOVED) {
                // The file went from under the connection: its owner finds out which way.
                break;
            }
            std::string user;
            const std::string owner = ForeignOwner(path, &user);
            if (ReadOnlyFileSystem(folder)) {
                cause.words = SystemErrorText(EROFS);
            } else if (!owner.empty()) {
                cause.words = strings::Load(StringId::kOtherUsersFile, {owner, user});
            } else if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
                       errno == EACCES) {
                cause.words = SystemErrorText(EACCES);
            }
            break;
        }
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            if (const int refused = LockRefusal(db); refused != 0) {
                cause.code = SQLITE_IOERR_LOCK;
                cause.words = SystemErrorText(refused);
            }
            break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            if (const int refused = ReadRefusal(db); refused != 0) {
                cause.code = SQLITE_IOERR_READ;
                cause.words = SystemErrorText(refused);
            }
            break;
        default:
            break;
    }
    return cause;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}
