/*
 * Builds the database layer's exception text from SQLite's description, a result code and, when
 * one is known, the cause behind the failure. The two shorter constructors end in the one that
 * takes a cause; the middle one gets that cause from DiskCauseWords(code, systemError). The final
 * constructor writes what() as Compose(Logged(...)), so the log keeps both texts, and keeps
 * Described(...) as Description(), where a found cause replaces SQLite's words.
 */
#include "store/SQLiteException.h"

#include "store/DiskCause.h"

namespace {

// An empty cause means none was found, so SQLite's own description stands.
std::string Described(const std::string& description, const std::string& cause) {
    return cause.empty() ? description : cause;
}

// The log keeps SQLite's words beside the cause.
std::string Logged(const std::string& description, const std::string& cause) {
    return cause.empty() ? description : cause + " (SQLite: " + description + ")";
}

// Keeps only the part after the last slash; for example "/src/store/X.cpp" gives "X.cpp". A null
// pointer gives empty text.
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
    : SQLiteException(description, code, DiskCauseWords(code, systemError), where) {}

// code_ keeps the code as given, even when the cause's words replace the description.
SQLiteException::SQLiteException(const std::string& description, int code, const std::string& cause,
                                 std::source_location where)
    : std::runtime_error(Compose(Logged(description, cause), where)),
      code_(code),
      description_(Described(description, cause)) {}
