#pragma once

#include "store/SQLiteDatabase.h"

// One write transaction for a scope: begun by the constructor, undone by the destructor unless
// Commit ran. A rewrite made inside one therefore leaves either all new rows or all old ones.
// Begun while the database is already in a transaction, it is a savepoint of that one: its
// Commit keeps its changes for the outer commit, which alone brings them to the file, and an
// outer rollback undoes them with everything else.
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
    bool nested_ = false;
};
