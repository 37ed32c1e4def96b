#pragma once

#include <cstdint>
#include <string>

#include "store/SQLiteDatabase.h"

struct sqlite3_blob;

// Incremental access to one BLOB cell. Opening a cell that holds NULL (or no such row) throws.
class SQLiteBlob {
public:
    // accessMode 0 reads, 1 reads and writes.
    SQLiteBlob(SQLiteDatabase& database, const std::string& databaseName, const std::string& table,
               const std::string& column, int64_t rowId, int accessMode = 0);
    ~SQLiteBlob();
    SQLiteBlob(const SQLiteBlob&) = delete;
    SQLiteBlob& operator=(const SQLiteBlob&) = delete;

    int GetBlobSize() const;
    // Reads length bytes from offset into buffer; throws when they do not lie inside the BLOB.
    void ReadBlob(void* buffer, int length, int offset = 0);

private:
    SQLiteDatabase& database_;
    sqlite3_blob* blob_ = nullptr;
};
