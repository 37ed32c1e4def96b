#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What became of a file of the operator's that could not be read. Such a file is never written
// over or deleted: it is moved out of the way under a name with the time, so that it can still
// be looked at or repaired, and a new one is made in its place when that can be done.
struct SetAsideOutcome {
    // Why the file had to go: it could not be read, it is not the profile's own (another
    // profile's store, another program's file, no file at all), another file took the place
    // of the one the console had open, or it lay beside a store as its journal or write-ahead
    // log without being what that store's own last writer left there.
    enum class Cause { Unreadable, NotOwn, ReplacedWhileOpen, NotItsCompanion };

    std::string path;    // the file that could not be read
    std::string reason;  // why it could not be read
    std::string keptAs;  // where it went; empty when it could not be moved
    std::string error;   // why it could not be moved
    // Why no new file could be made in its place; empty when one was (or nobody tried yet).
    std::string notReplaced;
    Cause cause = Cause::Unreadable;
    // For a companion set aside alone: the store it lay beside, which stays where it is.
    std::string companionOf;

    bool Moved() const { return !keptAs.empty(); }
    // The operator's notice in the user-interface language: which file, why, where it went and
    // whether a new one took its place (or that it stays where it is, untouched).
    std::string Notice() const;
};

// Renames path in its folder to "<stem>.unreadable-<YYYYMMDD-HHMMSS><extension>" (local time;
// "-2", "-3", ... added while that name is taken), and each companion (path + suffix, such as
// SQLite's "-journal") that exists to the new name + the same suffix, so that a journal stays
// with its database. Never replaces an existing file.
// Before anything moves, a note (path + ".set-aside") saying where the file goes is on the disk,
// and it stays until TellSetAside has told the operator: a crash between the move and the telling
// leaves the note for PendingSetAside at the next start.
SetAsideOutcome SetAsideFile(const std::string& path, const std::string& reason,
                             const std::vector<std::string>& companionSuffixes = {});

// Moves the companions of path that exist (path + each suffix, such as SQLite's "-wal" with its
// "-shm") to "<stem>.foreign-<YYYYMMDD-HHMMSS><extension><suffix>", and leaves path itself where
// it is: a journal or log found beside a store that is not the store's own is kept, never played
// into the store nor deleted. The outcome names the first suffix's file (path + suffixes[0]) and
// where it went; its note (beside that file) is told as SetAsideFile's is. Never replaces an
// existing file.
SetAsideOutcome SetAsideCompanions(const std::string& path,
                                   const std::vector<std::string>& suffixes,
                                   const std::string& reason);

// The set-aside of path that a run moved but never told (it ended first), read from its note;
// nothing when there is none. A note whose file never moved is dropped: the file is still there,
// and whoever opens it finds it unreadable again.
std::optional<SetAsideOutcome> PendingSetAside(const std::string& path);

// The note of a moved file goes: its owner tells the operator itself, in words of its own.
void DropSetAsideNote(const SetAsideOutcome& outcome);

// How the operator is told: the notice goes to the log and to show (a message box in the
// windowed program); show may be empty. The note of a moved file goes once the notice is given.
void TellSetAside(const SetAsideOutcome& outcome,
                  const std::function<void(const std::string&)>& show);
