#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

// A folder whose SQLite files are slow to reach the disk, as on an operator's machine with a
// failing or overloaded disk: each sync of a file under the folder (the fsync that a commit
// waits for) first calls the test's hook, then waits, either the given time or for as long as
// the test holds the disk. Everything else goes straight to the system's file layer.
//
// An SQLite file layer installed as the default for the databases opened while it exists. One at
// a time in a process; the syncs may come from any thread.
class SlowDisk {
public:
    explicit SlowDisk(const std::string& folder);
    // Releases every sync still held; files opened meanwhile keep working as the system's.
    ~SlowDisk();
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;

    // Every sync from now on takes this long (the benchmarks' slow disk).
    void SetSyncTime(std::chrono::milliseconds time);
    // Syncs from now on wait until Release (the tests' slow disk: no time is raced), or for a
    // minute, a bound only a program that waits for the disk where it must not reaches.
    void Hold();
    void Release();
    // Waits, up to a bound only a fault reaches, until a sync is held; true when one is.
    bool WaitForHeldSync(std::chrono::milliseconds bound);
    // Called at each sync before it waits, on the syncing thread.
    void OnSync(std::function<void()> hook);
    // Holds the syncs of every thread but the calling one (the GUI thread, which must never wait
    // for the disk): a sync of that thread lets every hold go at once, so that the test finds the
    // fault rather than a minute's hold, and SyncedOnHoldersThread tells of it.
    void HoldAllButThisThread();
    bool SyncedOnHoldersThread() const { return syncedOnHolder_; }
    // The syncs of files under the folder so far.
    int Syncs() const;

private:
    std::atomic<bool> syncedOnHolder_{false};
};
