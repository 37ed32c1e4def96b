#pragma once

#include "store/SQLiteDatabase.h"

// One write transaction for a scope: begun by the constructor, undone by the destructor unless
// Commit ran. A rewrite made inside one therefore leaves either all new rows or all old ones.
class SQLiteTransaction {
public:
    explicit SQLiteTransaction(SQLiteDatabase& database);
    ~SQLiteTransaction();
    SQLiteTransaction(const SQLiteTransaction&) = delete;
    SQLiteTransaction& operator=(const SQLiteTransaction&) = delete;

    void Commit();

private:
    SQLiteDatabase& database_;
    bool open_ = false;
};
