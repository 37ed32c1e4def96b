#pragma once

// How halyx ends, as its exit code tells a script or the desktop: 0 only when the console ran
// and ended as asked (or handed its number to the console already running), and a code of its
// own for every other end. `halyx --help` lists them and the README repeats them.
enum ExitCode : int {
    kExitSuccess = 0,
    // Start-up failed: no profile could be loaded, or the main window could not be made.
    kExitFailure = 1,
    // The command line is wrong: an unknown option, or an argument that is no number to dial.
    kExitUsage = 2,
    // Another console runs on this profile (and took no number from this start).
    kExitAlreadyRunning = 3,
    // The updater is installing a new version; the console starts again once it is done.
    kExitUpdaterRunning = 4,
    // There is no display to show the window on.
    kExitNoDisplay = 5,
    // The profile's folder cannot be used (its lock file cannot be made or opened).
    kExitProfileUnusable = 6,
    // The console ended, but what could not be saved was dropped: rows of the history, or the
    // settings or layout of the run.
    kExitDataDropped = 7,
};

// The table above as `halyx --help` prints it, one code a line.
inline constexpr const char* kExitCodesHelp =
    "Exit codes:\n"
    "  0  the console ran and ended, or handed its number to the running console\n"
    "  1  start-up failed (no profile could be loaded, or no main window)\n"
    "  2  wrong command line (unknown option, or no number to dial)\n"
    "  3  another console runs on this profile\n"
    "  4  the updater is installing a new version\n"
    "  5  no display found\n"
    "  6  the profile's folder cannot be used\n"
    "  7  unsaved history, settings or layout were dropped at exit\n";
