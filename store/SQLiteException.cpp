#include "store/SQLiteException.h"

namespace {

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
    : std::runtime_error(Compose(description, where)), code_(code), description_(description) {}
