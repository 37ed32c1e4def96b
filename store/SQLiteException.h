#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

// Every failure of the database layer. what() reads
// "file: <source>\nline: <n>\nerror: <SQLite's description>\n" so a log line shows where it came
// from.
class SQLiteException : public std::runtime_error {
public:
    explicit SQLiteException(const std::string& description, int code = 1,
                             std::source_location where = std::source_location::current());

    // SQLite's (extended) result code, or 1 (SQLITE_ERROR) for the layer's own failures.
    int Code() const { return code_; }
    const std::string& Description() const { return description_; }

private:
    int code_;
    std::string description_;
};
