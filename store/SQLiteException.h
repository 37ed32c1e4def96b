#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

// Every failure of the database layer. what() reads
// "file: <source>\nline: <n>\nerror: <description>\n" so a log line shows where it came from.
//
// A failure the disk caused (the file calls' errno behind SQLite's "disk I/O error", "database or
// disk is full", "unable to open database file", and the causes DiskCause finds behind "database
// is locked" or "database disk image is malformed") is described by that cause in the operator's
// words ("the disk is full (no space left on the device)"), and what() keeps SQLite's words
// beside them; any other failure by SQLite's description.
class SQLiteException : public std::runtime_error {
public:
    explicit SQLiteException(const std::string& description, int code = 1,
                             std::source_location where = std::source_location::current());
    // systemError: sqlite3_system_errno of the connection that failed (0: none), taken only for
    // the failures SQLite sets it for.
    SQLiteException(const std::string& description, int code, int systemError,
                    std::source_location where = std::source_location::current());
    // A failure whose cause was found (DiskCause): its code, and its words when it has any.
    SQLiteException(const std::string& description, int code, const std::string& cause,
                    std::source_location where = std::source_location::current());

    // SQLite's (extended) result code, or 1 (SQLITE_ERROR) for the layer's own failures.
    int Code() const { return code_; }
    const std::string& Description() const { return description_; }

private:
    int code_;
    std::string description_;
};
