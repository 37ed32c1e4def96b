#pragma once

#include <string>
#include <vector>

#include "platform/SetAsideFile.h"
#include "store/StoreFileKey.h"

// The files SQLite keeps beside a store: its rollback journal while it writes, and a write-ahead
// log with its index for a database in WAL mode. SQLite plays whatever it finds under those names
// into the database, whoever left it there: another program's log, the journal of another file
// moved or copied there, the log or journal of a copy of the same store. The stores open their
// files through a file layer of their own (StoreFileLayer) that lets SQLite find only what the
// store's own last writer left:
//
// - Each journal the layer makes bears a mark in its first sector, after the 28 bytes of SQLite's
//   header, where SQLite writes zeros and never reads: the name of the store it is written for
//   and the change counter the store had when the journal began (the number SQLite's header
//   keeps, which every write raises by one). A journal SQLite would play back (a hot journal) is
//   the store's own when this process made it, or when it bears the mark of the store's name
//   begun at the counter the store has still, or one below: the journal a run left when it ended
//   in the middle of a write, which the next start rolls back, wherever the whole profile was
//   copied since. Any other (no mark, another store's, one of an older state of the file) is
//   set aside, never played back, and the store is read as it is.
// - The stores are rollback-journal files: a write-ahead log beside one is the store's own only
//   when this process made it; any other is set aside with its index, never read, and never
//   deleted as SQLite would delete the log of an empty file.
// - A file whose change counter is found other than this process last read or wrote it was
//   changed by another writer since; found lower, it went back to an older copy of itself
//   (written over in place, as a copy tool does). StoreChangedElsewhere tells its owner. Only a
//   read under SQLite's lock is taken as a sight of the file, and the header is not looked at
//   while a connection of this process holds the file for a write: either could cross a write
//   of the process's own and take it for another writer's.
//
// What is set aside is moved beside the store with a note (SetAsideCompanions) and logged at
// once, from whatever thread SQLite ran on; the store's owner tells the operator on its own
// thread (TakeCompanionsSetAside). Any thread.

// The name of the SQLite file layer the stores open through, made once; it hands every file to
// the file layer that is SQLite's default at the time.
const char* StoreFileLayer();

// The companions of the store at path set aside since the last call, each given once.
std::vector<SetAsideOutcome> TakeCompanionsSetAside(const std::string& storePath);

// What another writer did to the file since this process first read it (or since
// TakeStoreAsItIsNow): its change counter is found, by a read of this process or in the file's
// header as it is now (read without waiting for anyone's lock), other than this process last
// read or wrote it (changed), and lower (wentBack: an older copy of the file was written over
// it).
struct StoreChange {
    bool changed = false;
    bool wentBack = false;
};
StoreChange StoreChangedElsewhere(const StoreFileKey& file);
// The file as it is now is the one its owner knows: what changed before is not told again.
void TakeStoreAsItIsNow(const StoreFileKey& file);
