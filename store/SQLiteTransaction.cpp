#include "store/SQLiteTransaction.h"

SQLiteTransaction::SQLiteTransaction(SQLiteDatabase& database) : database_(database) {
    database_.Execute("BEGIN IMMEDIATE;");
    open_ = true;
}

SQLiteTransaction::~SQLiteTransaction() {
    if (open_ && database_.InTransaction()) {
        try {
            database_.Execute("ROLLBACK;");
        } catch (const SQLiteException&) {
            // A failed rollback leaves SQLite to undo the transaction when the file is next opened.
        }
    }
}

void SQLiteTransaction::Commit() {
    database_.Execute("COMMIT;");
    open_ = false;
}
