#include "store/SQLiteException.h"

#include <sqlite3.h>

#include <cerrno>

#include "platform/SystemErrorText.h"

namespace {

// The operator's words for a failure of the disk, or empty when SQLite's own words are the cause.
std::string DiskCause(int code, int systemError) {
    switch (code & 0xFF) {
        case SQLITE_FULL:
            return SystemErrorText(systemError != 0 ? systemError : ENOSPC);
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            return systemError != 0 ? SystemErrorText(systemError) : std::string();
        case SQLITE_READONLY:
            // A file SQLite could open only for reading: the errno of its try to open it for
            // writing, when the disk was the reason.
            return systemError == EROFS ? SystemErrorText(systemError) : std::string();
        default:
            return std::string();
    }
}

std::string Described(const std::string& description, int code, int systemError) {
    const std::string cause = DiskCause(code, systemError);
    return cause.empty() ? description : cause;
}

// The log keeps SQLite's words beside the cause.
std::string Logged(const std::string& description, int code, int systemError) {
    const std::string cause = DiskCause(code, systemError);
    return cause.empty() ? description : cause + " (SQLite: " + description + ")";
}

std::string BaseName(const char* path) {
    std::string text = path != nullptr ? path : "";
    size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string Compose(const std::string& description, const std::source_location& where) {
    return "file: " + BaseName(where.file_name()) + "\nline: " + std::to_string(where.line()) +
           "\nerror: " + description + "\n";
}

}  // namespace

SQLiteException::SQLiteException(const std::string& description, int code,
                                 std::source_location where)
    : SQLiteException(description, code, 0, where) {}

SQLiteException::SQLiteException(const std::string& description, int code, int systemError,
                                 std::source_location where)
    : std::runtime_error(Compose(Logged(description, code, systemError), where)),
      code_(code),
      description_(Described(description, code, systemError)) {}
