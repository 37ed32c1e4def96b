/*
 * Wraps one sqlite3_stmt of an SQLiteDatabase: Sql prepares it, the Bind calls fill its
 * parameters, Step runs it through the database's own Step, and the column calls read the current
 * row. Lookups by name go through ParameterIndex or a lazily built column map, which FreeQuery
 * clears together with the statement. Most calls check the statement through Checked, so a call
 * before Sql or after FreeQuery throws instead of handing SQLite a null statement.
 */
#include "store/SQLiteStatement.h"

#include <sqlite3.h>

SQLiteStatement::SQLiteStatement(SQLiteDatabase& database) : database_(database) {}

SQLiteStatement::~SQLiteStatement() {
    sqlite3_finalize(statement_);
}

// sqlite3_prepare_v2 prepares only the first statement of the text. Text holding only spaces or
// comments succeeds with a null statement, which is why the second check throws.
void SQLiteStatement::Sql(const std::string& sql) {
    FreeQuery();
    int rc = sqlite3_prepare_v2(database_.Handle(), sql.c_str(), static_cast<int>(sql.size()),
                                &statement_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        database_.ThrowError();
    }
    if (statement_ == nullptr) {
        throw SQLiteException("empty SQL text");
    }
}

void SQLiteStatement::SqlStatement(const std::string& sql) {
    Sql(sql);
    ExecuteAndFree();
}

sqlite3_stmt* SQLiteStatement::Checked() const {
    if (statement_ == nullptr) {
        throw SQLiteException("no prepared statement");
    }
    return statement_;
}

// sqlite3_errstr gives the generic text for the code, not the connection's message; a position
// past the last parameter fails with SQLITE_RANGE.
void SQLiteStatement::CheckBind(int rc) const {
    if (rc != SQLITE_OK) {
        throw SQLiteException(sqlite3_errstr(rc), rc);
    }
}

void SQLiteStatement::BindString(int position, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so value may go away once the call returns.
    CheckBind(sqlite3_bind_text(Checked(), position, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
}

void SQLiteStatement::BindInt(int position, int value) {
    CheckBind(sqlite3_bind_int(Checked(), position, value));
}

void SQLiteStatement::BindInt64(int position, int64_t value) {
    CheckBind(sqlite3_bind_int64(Checked(), position, value));
}

void SQLiteStatement::BindNull(int position) {
    CheckBind(sqlite3_bind_null(Checked(), position));
}

void SQLiteStatement::BindBlob(int position, const void* data, int length) {
    // A null pointer or a negative length binds NULL; non-null data with length 0 binds an empty
    // blob.
    if (data == nullptr || length < 0) {
        BindNull(position);
        return;
    }
    CheckBind(sqlite3_bind_blob(Checked(), position, data, length, SQLITE_TRANSIENT));
}

int SQLiteStatement::ParameterIndex(const char* name) const {
    // The name must carry its prefix character as written, for example "@key"; 0 means no such
    // parameter.
    int index = sqlite3_bind_parameter_index(Checked(), name);
    if (index == 0) {
        throw SQLiteException(std::string("no parameter named ") + (name ? name : "(none)"));
    }
    return index;
}

int SQLiteStatement::ParameterCount() const {
    return sqlite3_bind_parameter_count(Checked());
}

void SQLiteStatement::BindString(const char* name, const std::string& value) {
    BindString(ParameterIndex(name), value);
}

void SQLiteStatement::BindInt(const char* name, int value) {
    BindInt(ParameterIndex(name), value);
}

void SQLiteStatement::BindInt64(const char* name, int64_t value) {
    BindInt64(ParameterIndex(name), value);
}

void SQLiteStatement::BindNull(const char* name) {
    BindNull(ParameterIndex(name));
}

void SQLiteStatement::BindBlob(const char* name, const void* data, int length) {
    BindBlob(ParameterIndex(name), data, length);
}

int SQLiteStatement::Step() {
    // Only SQLITE_ROW and SQLITE_DONE return. Any other code is read off the connection, then the
    // statement is reset so it can run again, and Failure turns it into the exception.
    int rc = database_.Step(Checked());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The step's own error stays readable until the statement is reset.
        std::string text = sqlite3_errmsg(database_.Handle());
        int code = sqlite3_extended_errcode(database_.Handle());
        const int systemError = sqlite3_system_errno(database_.Handle());
        sqlite3_reset(statement_);
        throw database_.Failure(text, code, systemError);
    }
    return rc;
}

bool SQLiteStatement::Execute() {
    return Step() == SQLITE_ROW;
}

// If Step throws, FreeQuery is skipped; the statement stays prepared until the next Sql or the
// destructor.
void SQLiteStatement::ExecuteAndFree() {
    Step();
    FreeQuery();
}

// sqlite3_clear_bindings sets every parameter back to NULL.
void SQLiteStatement::Reset() {
    sqlite3_reset(Checked());
}

void SQLiteStatement::ClearBindings() {
    sqlite3_clear_bindings(Checked());
}

// sqlite3_finalize accepts null, so this also works on a statement never prepared. The column map
// goes because its indexes belong to the old text.
void SQLiteStatement::FreeQuery() {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    columns_.clear();
}

bool SQLiteStatement::FetchRow() {
    return Step() == SQLITE_ROW;
}

int SQLiteStatement::ColumnCount() const {
    return sqlite3_column_count(Checked());
}

// The map is filled on the first lookup and kept across Reset. With repeated names emplace keeps
// the first, so "SELECT a, a" maps "a" to 0.
int SQLiteStatement::ColumnIndex(const std::string& name) const {
    if (columns_.empty()) {
        int count = ColumnCount();
        for (int i = 0; i < count; ++i) {
            const char* column = sqlite3_column_name(statement_, i);
            if (column != nullptr) {
                columns_.emplace(column, i);
            }
        }
    }
    auto found = columns_.find(name);
    if (found == columns_.end()) {
        throw SQLiteException("no column named " + name);
    }
    return found->second;
}

bool SQLiteStatement::IsColumnNull(int index) const {
    return sqlite3_column_type(Checked(), index) == SQLITE_NULL;
}

bool SQLiteStatement::IsColumnNull(const std::string& name) const {
    return IsColumnNull(ColumnIndex(name));
}

std::string SQLiteStatement::GetColumnString(int index) const {
    // The text is fetched before its length so the byte count is that of the UTF-8 form; zero
    // bytes inside the value are kept.
    const unsigned char* text = sqlite3_column_text(Checked(), index);
    if (text == nullptr) {
        return std::string();
    }
    int length = sqlite3_column_bytes(statement_, index);
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

std::string SQLiteStatement::GetColumnString(const std::string& name) const {
    return GetColumnString(ColumnIndex(name));
}

const char* SQLiteStatement::GetColumnCString(const std::string& name) const {
    int index = ColumnIndex(name);
    // The pointer stays valid only until the next step, reset or finalize.
    return reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
}

int SQLiteStatement::GetColumnInt(int index) const {
    return sqlite3_column_int(Checked(), index);
}

int SQLiteStatement::GetColumnInt(const std::string& name) const {
    return GetColumnInt(ColumnIndex(name));
}

int64_t SQLiteStatement::GetColumnInt64(int index) const {
    return sqlite3_column_int64(Checked(), index);
}

int64_t SQLiteStatement::GetColumnInt64(const std::string& name) const {
    return GetColumnInt64(ColumnIndex(name));
}

std::vector<uint8_t> SQLiteStatement::GetColumnBlob(const std::string& name) const {
    int index = ColumnIndex(name);
    const void* data = sqlite3_column_blob(statement_, index);
    int length = sqlite3_column_bytes(statement_, index);
    // A NULL column and an empty blob both give an empty vector.
    if (data == nullptr || length <= 0) {
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + length);
}
