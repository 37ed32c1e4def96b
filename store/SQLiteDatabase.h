#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/SQLiteException.h"
#include "store/StoreFileKey.h"

struct sqlite3;
struct sqlite3_stmt;

// One open SQLite database file. The file is opened (or created, owner-only) by the constructor
// and closed by the destructor; every failure throws SQLiteException. A statement that finds the
// file locked by another connection (the sqlite3 tool, a reader of the history) waits up to
// busyTimeoutMs (kBusyTimeoutMs unless told) for it instead of failing at once; with 0 it fails
// at once, for a caller that must never wait on another process. The file is opened through vfs,
// an SQLite file layer by name; without one, through the stores' own (StoreFileLayer), so that no
// journal or log that is not the store's own is ever played into it. One owner thread.
class SQLiteDatabase {
public:
    // The default flags open read-write and create the file when it is missing.
    static constexpr int kDefaultFlags = 0x00000002 | 0x00000004;
    static constexpr int kBusyTimeoutMs = 3000;

    explicit SQLiteDatabase(const std::string& path, int flags = kDefaultFlags,
                            const char* vfs = nullptr, int busyTimeoutMs = kBusyTimeoutMs);
    ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    sqlite3* Handle() const { return db_; }
    const std::string& Path() const { return path_; }
    // The file this connection opened, taken as it opened it; nothing for a database in memory.
    const std::optional<StoreFileKey>& FileKey() const { return fileKey_; }
    // Whether Path() still names the file this connection writes into (one stat): a file
    // deleted, or another put in its place, is no longer this store's file; one another writer
    // changed, as far as a read since has shown, is (StoreChangedElsewhere).
    FileFate Fate() const;
    // Reads the file's header, so that what became of its content is known to Fate. Throws.
    void LookAtItsFile();

    // Prepares, steps and finalizes one statement without parameters.
    void Execute(const std::string& sql);

    // Whether the file reads as a database: false, with SQLite's description in reason, when it
    // is not one or is damaged (malformed, cut short, or failing SQLite's quick check). Any other
    // failure (locked, no rights, an I/O error) throws, for then the file itself may well be sound.
    bool IsReadable(std::string& reason);

    int64_t LastInsertRowId() const;
    int Changes() const;
    // Whether its owner has a transaction open on the connection (held reads are none).
    bool InTransaction() const;

    // Holds the reads of a stretch of work together (a start reading its settings): from the
    // next read on, one shared lock on the file serves every read until LetReadsGo, instead of
    // one lock (with its looks at the journal, the log and the change counter) per statement. A
    // write among them is its own transaction still, committed as it ends and failing as it
    // would alone; the owner's transactions end the held reads first.
    void HoldReadsTogether();
    void LetReadsGo();
    // Steps a statement of this connection: every statement runs through it, so that held reads
    // stay together and writes stay on their own. SQLite's code, as sqlite3_step.
    int Step(sqlite3_stmt* statement);
    // How long a statement waits for another connection's lock from now on.
    void SetBusyTimeout(int milliseconds);

    // Throws SQLiteException with the database's current error text and code.
    [[noreturn]] void ThrowError(
        std::source_location where = std::source_location::current()) const;
    // The failure of a call on this connection, as read right after it (SQLite's text, extended
    // code and sqlite3_system_errno), with the cause the disk gives (DiskCause).
    SQLiteException Failure(const std::string& text, int code, int systemError,
                            std::source_location where = std::source_location::current()) const;

private:
    std::string path_;
    sqlite3* db_ = nullptr;
    std::optional<StoreFileKey> fileKey_;
    bool holdReads_ = false;
    // The transaction open on the connection is the held reads' own.
    bool readsHeld_ = false;
    // A write among the held reads failed: undone before anything else runs.
    bool undoFirst_ = false;

    void EndHeldReads(const char* how);
};
