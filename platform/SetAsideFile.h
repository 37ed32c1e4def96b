#pragma once

#include <functional>
#include <string>
#include <vector>

// What became of a file of the operator's that could not be read. Such a file is never written
// over or deleted: it is moved out of the way under a name with the time, so that it can still
// be looked at or repaired, and the console goes on with a new one in its place.
struct SetAsideOutcome {
    std::string path;    // the file that could not be read
    std::string reason;  // why it could not be read
    std::string keptAs;  // where it went; empty when it could not be moved
    std::string error;   // why it could not be moved

    bool Moved() const { return !keptAs.empty(); }
    // The operator's notice in the user-interface language: which file, why, and where it went
    // (or that it stays where it is, untouched).
    std::string Notice() const;
};

// Renames path in its folder to "<stem>.unreadable-<YYYYMMDD-HHMMSS><extension>" (local time;
// "-2", "-3", ... added while that name is taken), and each companion (path + suffix, such as
// SQLite's "-journal") that exists to the new name + the same suffix, so that a journal stays
// with its database. Never replaces an existing file.
SetAsideOutcome SetAsideFile(const std::string& path, const std::string& reason,
                             const std::vector<std::string>& companionSuffixes = {});

// How the operator is told: the notice goes to the log and to show (a message box in the
// windowed program); show may be empty.
void TellSetAside(const SetAsideOutcome& outcome,
                  const std::function<void(const std::string&)>& show);
