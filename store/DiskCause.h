#pragma once

#include <string>

struct sqlite3;

// What the disk did when SQLite failed at a database file, found where it can be read for sure.
// SQLite's own errno (sqlite3_system_errno) is taken only for the failures it sets it for (an I/O
// error, a file it could not open) and keeps the older value whatever fails later: a full disk
// after an earlier read error would be told as that read error. And SQLite's words blur causes an
// operator can act on: a file system without locks reads "database is locked", a disk whose reads
// fail "database disk image is malformed", a disk out of file entries "unable to open database
// file" with whatever errno the last retry left. So the cause is read from the disk itself (its
// file system's state, the owner and rights of the file and its folder) and from the connection's
// own file (never through a descriptor of our own, whose close would let go the locks SQLite
// holds on the file).
//
// On the connection's owner thread, right after the failure.
struct DiskCause {
    // SQLite's extended result code, or the one the cause makes it: a lock on a file system
    // without locks is no lock (SQLITE_IOERR_LOCK), and a file that cannot be read is no damaged
    // file (SQLITE_IOERR_READ).
    int code = 0;
    // The cause in the operator's words; empty when SQLite's description is the cause.
    std::string words;
};

// db: the connection that failed (null when none was made); code: its extended result code;
// systemError: sqlite3_system_errno; path: the database file.
DiskCause FindDiskCause(sqlite3* db, int code, int systemError, const std::string& path);

// The cause for a connection-less failure: SQLite's errno is taken only where SQLite sets it.
std::string DiskCauseWords(int code, int systemError);

// Who owns the file at path, or its folder, when that is another user and this one may not open
// it (the file left behind by a console run once as root): that user's name (or number), else
// empty. user: this process's user's name.
std::string ForeignOwner(const std::string& path, std::string* user = nullptr);

// The text as one word of a POSIX shell, quoted, for a command the operator is told to run.
std::string ShellQuoted(const std::string& text);
