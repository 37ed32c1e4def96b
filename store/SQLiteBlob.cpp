/*
 * Wraps one sqlite3_blob handle for reading a BLOB cell and closes it when the object is
 * destroyed.
 */
#include "store/SQLiteBlob.h"

#include <sqlite3.h>

SQLiteBlob::SQLiteBlob(SQLiteDatabase& database, const std::string& databaseName,
                       const std::string& table, const std::string& column, int64_t rowId,
                       int accessMode)
    : database_(database) {
    int rc = sqlite3_blob_open(database.Handle(), databaseName.c_str(), table.c_str(),
                               column.c_str(), rowId, accessMode, &blob_);
    if (rc != SQLITE_OK) {
        // The handle is closed and nulled here, because a constructor that throws never reaches
        // the destructor.
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
        database_.ThrowError();
    }
}

SQLiteBlob::~SQLiteBlob() {
    sqlite3_blob_close(blob_);
}

int SQLiteBlob::GetBlobSize() const {
    return sqlite3_blob_bytes(blob_);
}

void SQLiteBlob::ReadBlob(void* buffer, int length, int offset) {
    int rc = sqlite3_blob_read(blob_, buffer, length, offset);
    if (rc != SQLITE_OK) {
        // The message comes from the result code alone, not from the connection's error text.
        throw SQLiteException(sqlite3_errstr(rc), rc);
    }
}
