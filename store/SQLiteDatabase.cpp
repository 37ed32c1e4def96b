#include "store/SQLiteDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "store/DiskCause.h"
#include "store/StoreCompanions.h"

SQLiteDatabase::SQLiteDatabase(const std::string& path, int flags, const char* vfs,
                               int busyTimeoutMs)
    : path_(path) {
    // Create a missing file ourselves so it is owner-only from its first byte; SQLite gives its
    // journal files the rights of the database file.
    if ((flags & SQLITE_OPEN_CREATE) != 0 && path.find('\0') == std::string::npos &&
        !path.empty() && path != ":memory:") {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
        }
    }
    // The stores open through their own file layer, which lets SQLite find only the journal the
    // store's own last writer left beside it.
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, vfs != nullptr ? vfs : StoreFileLayer());
    if (rc != SQLITE_OK) {
        std::string text = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        const int systemError = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
        SQLiteException failure = Failure(text, rc, systemError);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw failure;
    }
    sqlite3_extended_result_codes(db_, 1);
    // SQLite holds the file open from here on: the file it opened is the one the name gives now.
    if (!path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0) {
        fileKey_ = FileKeyOf(path);
    }
    // A brief collision with another connection is waited out, not turned into a lost write.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // Deleted rows are overwritten, so a value replaced by its sealed form leaves no copy behind
    // in the file's free pages.
    sqlite3_exec(db_, "PRAGMA secure_delete=ON;", nullptr, nullptr, nullptr);
}

SQLiteDatabase::~SQLiteDatabase() {
    // close_v2 defers the close until the last statement is finalized instead of failing.
    sqlite3_close_v2(db_);
}

void SQLiteDatabase::Execute(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    int rc =
        sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        ThrowError();
    }
    while ((rc = Step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        std::string text = sqlite3_errmsg(db_);
        int code = sqlite3_extended_errcode(db_);
        const int systemError = sqlite3_system_errno(db_);
        sqlite3_finalize(statement);
        throw Failure(text, code, systemError);
    }
    sqlite3_finalize(statement);
}

bool SQLiteDatabase::IsReadable(std::string& reason) {
    // Reading the schema reads the header and the first page: SQLite answers a file that is no
    // database, and one shorter than its header says, there.
    try {
        Execute("SELECT count(*) FROM sqlite_master;");
    } catch (const SQLiteException& e) {
        const int primary = e.Code() & 0xFF;
        if (primary != SQLITE_NOTADB && primary != SQLITE_CORRUPT) {
            throw;
        }
        reason = e.Description();
        return false;
    }
    // A file whose header and schema read can still be damaged further in: a hot journal with
    // garbled records, rolled back by the read above, writes its garbage into the pages. The
    // quick check walks every page once, so such a store is found here and not by the first
    // list that shows its rows.
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1);", -1, &check, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(check);
        ThrowError();
    }
    std::string verdict;
    rc = Step(check);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        rc = Step(check);
    }
    const int code = sqlite3_extended_errcode(db_);
    const std::string error = sqlite3_errmsg(db_);
    const int systemError = sqlite3_system_errno(db_);
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE) {
        SQLiteException failure = Failure(error, code, systemError);
        const int primary = failure.Code() & 0xFF;
        if (primary != SQLITE_NOTADB && primary != SQLITE_CORRUPT) {
            throw failure;
        }
        reason = error;
        return false;
    }
    if (verdict != "ok") {
        // Pages the disk could not read are no damage of the file's.
        SQLiteException failure =
            Failure("database disk image is malformed: " + verdict, SQLITE_CORRUPT, 0);
        if ((failure.Code() & 0xFF) != SQLITE_CORRUPT) {
            throw failure;
        }
        reason = failure.Description();
        return false;
    }
    return true;
}

FileFate SQLiteDatabase::Fate() const {
    if (!fileKey_) {
        return FileFate::Same;
    }
    const FileFate fate = FateOf(path_, *fileKey_);
    return fate == FileFate::Same && StoreChangedElsewhere(*fileKey_).changed
               ? FileFate::ChangedElsewhere
               : fate;
}

void SQLiteDatabase::LookAtItsFile() {
    // Any read takes the file's header (the change counter) through the stores' file layer.
    Execute("PRAGMA schema_version;");
}

int64_t SQLiteDatabase::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

void SQLiteDatabase::SetBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(db_, milliseconds);
}

int SQLiteDatabase::Changes() const {
    return sqlite3_changes(db_);
}

bool SQLiteDatabase::InTransaction() const {
    return sqlite3_get_autocommit(db_) == 0 && !readsHeld_;
}

namespace {

// BEGIN, COMMIT, SAVEPOINT and the like: SQLite counts them as reads, but they begin or end the
// owner's transactions, which the held reads must not be part of.
bool EndsOrBeginsATransaction(sqlite3_stmt* statement) {
    const char* text = sqlite3_sql(statement);
    if (text == nullptr) {
        return false;
    }
    std::string_view sql(text);
    sql.remove_prefix(std::min(sql.find_first_not_of(" \t\r\n"), sql.size()));
    std::string word;
    for (const char c : sql.substr(0, sql.find_first_of(" \t\r\n;"))) {
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return word == "BEGIN" || word == "COMMIT" || word == "END" || word == "ROLLBACK" ||
           word == "SAVEPOINT" || word == "RELEASE";
}

}  // namespace

void SQLiteDatabase::HoldReadsTogether() {
    holdReads_ = true;
    // Begun at once, so that the schema a statement's preparation reads is read under the same
    // lock as the rows.
    if (!readsHeld_ && sqlite3_get_autocommit(db_) != 0) {
        readsHeld_ = sqlite3_exec(db_, "BEGIN DEFERRED;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
}

void SQLiteDatabase::LetReadsGo() {
    holdReads_ = false;
    EndHeldReads("COMMIT;");
}

void SQLiteDatabase::EndHeldReads(const char* how) {
    if (!readsHeld_) {
        undoFirst_ = false;
        return;
    }
    readsHeld_ = false;
    if (undoFirst_) {
        how = "ROLLBACK;";
        undoFirst_ = false;
    }
    if (sqlite3_get_autocommit(db_) == 0 &&
        sqlite3_exec(db_, how, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Only reads are held: what cannot be committed is let go.
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
}

int SQLiteDatabase::Step(sqlite3_stmt* statement) {
    // Only a statement's first step decides; the rest of its rows come from where it began.
    if (sqlite3_stmt_busy(statement) != 0 || (!holdReads_ && !readsHeld_ && !undoFirst_)) {
        return sqlite3_step(statement);
    }
    if (readsHeld_ && sqlite3_get_autocommit(db_) != 0) {
        // A statement of the owner's ended the transaction.
        readsHeld_ = false;
    }
    if (undoFirst_) {
        EndHeldReads("ROLLBACK;");
    } else if (readsHeld_ && sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE) {
        // A write left before its end is committed as it would have been alone.
        EndHeldReads("COMMIT;");
    }
    if (EndsOrBeginsATransaction(statement)) {
        EndHeldReads("COMMIT;");
        return sqlite3_step(statement);
    }
    if (holdReads_ && !readsHeld_ && sqlite3_get_autocommit(db_) != 0) {
        readsHeld_ = sqlite3_exec(db_, "BEGIN DEFERRED;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    int rc = sqlite3_step(statement);
    if (!readsHeld_) {
        return rc;
    }
    const int primary = rc & 0xFF;
    if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) &&
        sqlite3_stmt_readonly(statement) == 0) {
        // A write that met another writer's lock while the reads held theirs waits as it would
        // alone: the reads let go, and it runs once more by itself.
        EndHeldReads("ROLLBACK;");
        sqlite3_reset(statement);
        return sqlite3_step(statement);
    }
    if (rc != SQLITE_ROW && sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE) {
        // A write is its own transaction, committed as it ends: failing, it is undone and fails
        // as it would have alone. The undoing waits for the next statement, so that the failure's
        // own text stays readable for the caller until then.
        if (rc != SQLITE_DONE) {
            undoFirst_ = true;
        } else if (sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
            rc = sqlite3_extended_errcode(db_);
            undoFirst_ = true;
        } else {
            readsHeld_ = false;
            HoldReadsTogether();
        }
    }
    return rc;
}

void SQLiteDatabase::ThrowError(std::source_location where) const {
    throw Failure(sqlite3_errmsg(db_), sqlite3_extended_errcode(db_), sqlite3_system_errno(db_),
                  where);
}

SQLiteException SQLiteDatabase::Failure(const std::string& text, int code, int systemError,
                                        std::source_location where) const {
    const DiskCause cause = FindDiskCause(db_, code, systemError, path_);
    return SQLiteException(text, cause.code, cause.words, where);
}
