#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/SQLiteDatabase.h"

struct sqlite3_stmt;

// One prepared statement on a database. Parameters are bound by position (1 for the first) or by
// their name as written in the SQL text ("@key", ":key", "$key"); values are always bound, never
// pasted into the text. The destructor finalizes, so a statement is released on every path.
// Every failure throws SQLiteException. Same thread as its database.
class SQLiteStatement {
public:
    explicit SQLiteStatement(SQLiteDatabase& database);
    ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Prepares one SQL text (a statement prepared before is finalized first).
    void Sql(const std::string& sql);
    // Prepares, steps and finalizes one SQL text that takes no parameters.
    void SqlStatement(const std::string& sql);

    void BindString(int position, const std::string& value);
    void BindInt(int position, int value);
    void BindInt64(int position, int64_t value);
    void BindNull(int position);
    // A null pointer binds NULL.
    void BindBlob(int position, const void* data, int length);

    void BindString(const char* name, const std::string& value);
    void BindInt(const char* name, int value);
    void BindInt64(const char* name, int64_t value);
    void BindNull(const char* name);
    void BindBlob(const char* name, const void* data, int length);
    // Position of a named parameter; throws when the text has no such parameter.
    int ParameterIndex(const char* name) const;
    int ParameterCount() const;

    // Steps once; true when a row is available.
    bool Execute();
    // Steps once and finalizes.
    void ExecuteAndFree();
    // Makes the statement ready for its next run; the bound values stay.
    void Reset();
    void ClearBindings();
    // Finalizes; the statement can be prepared again with Sql.
    void FreeQuery();
    // Steps a query: true while a row is available, false at its end.
    bool FetchRow();

    bool IsPrepared() const { return statement_ != nullptr; }

    // Columns of the current row, by name (as the query names them) or by index from 0.
    int ColumnIndex(const std::string& name) const;
    int ColumnCount() const;
    bool IsColumnNull(const std::string& name) const;
    bool IsColumnNull(int index) const;
    // NULL reads as empty text.
    std::string GetColumnString(const std::string& name) const;
    std::string GetColumnString(int index) const;
    // The raw text, or nullptr for NULL.
    const char* GetColumnCString(const std::string& name) const;
    int GetColumnInt(const std::string& name) const;
    int GetColumnInt(int index) const;
    int64_t GetColumnInt64(const std::string& name) const;
    int64_t GetColumnInt64(int index) const;
    std::vector<uint8_t> GetColumnBlob(const std::string& name) const;

private:
    sqlite3_stmt* Checked() const;
    void CheckBind(int rc) const;
    int Step();

    SQLiteDatabase& database_;
    sqlite3_stmt* statement_ = nullptr;
    mutable std::unordered_map<std::string, int> columns_;
};
