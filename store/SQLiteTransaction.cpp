#include "store/SQLiteTransaction.h"

namespace {

// Savepoints of one name nest: RELEASE and ROLLBACK TO take the innermost of that name.
constexpr const char* kSavepoint = "halyx_nested";

}  // namespace

SQLiteTransaction::SQLiteTransaction(SQLiteDatabase& database)
    : database_(database), nested_(database.InTransaction()) {
    database_.Execute(nested_ ? std::string("SAVEPOINT ") + kSavepoint + ";"
                              : std::string("BEGIN IMMEDIATE;"));
    open_ = true;
}

SQLiteTransaction::~SQLiteTransaction() {
    if (!open_ || !database_.InTransaction()) {
        return;
    }
    try {
        if (nested_) {
            database_.Execute(std::string("ROLLBACK TO ") + kSavepoint + ";");
            database_.Execute(std::string("RELEASE ") + kSavepoint + ";");
        } else {
            database_.Execute("ROLLBACK;");
        }
    } catch (const SQLiteException&) {
        // A failed rollback leaves SQLite to undo the transaction when the file is next opened.
    }
}

void SQLiteTransaction::Commit() {
    database_.Execute(nested_ ? std::string("RELEASE ") + kSavepoint + ";"
                              : std::string("COMMIT;"));
    open_ = false;
}
