#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// Which file a path names: its device and inode. A database connection keeps the key of the file
// it opened; the file keeps that key for as long as the connection holds it open, deleted or not,
// so no other file can take it meanwhile.
struct StoreFileKey {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const StoreFileKey&) const = default;
};

// The key of what path names now; nothing when the name leads nowhere.
std::optional<StoreFileKey> FileKeyOf(const std::string& path);

// What became of the file a connection opened, asked of its name: one stat.
enum class FileFate {
    Same,      // the name still leads to it
    Gone,      // the name leads nowhere: the file was deleted (or renamed away)
    Replaced,  // the name leads to another file
    // The name still leads to it, but another writer changed it since this process last read or
    // wrote it (StoreChangedElsewhere); FateOf never finds this, the stores' file layer does.
    ChangedElsewhere,
};
FileFate FateOf(const std::string& path, const StoreFileKey& opened);

// Why what is at path cannot be a database file (a named pipe, a socket or a device, or a link to
// one), in the operator's words; empty for an ordinary file, a folder (which fails to open as it
// is), a link to either and a name that leads nowhere. A pipe would hold up whoever reads it, so
// it is named before anything opens it.
std::string NotAFileReason(const std::string& path);
