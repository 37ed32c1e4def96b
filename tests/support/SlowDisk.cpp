/*
 * Wraps SQLite's default file layer so that syncs of files under one folder can be counted,
 * hooked, slowed or held. The constructor copies the system's default VFS into the process-wide
 * Layer, swaps its xOpen for OpenFile and registers the copy as the default. OpenFile gives each
 * file under the folder a copy of its real method table whose xSync is SlowSync, and records which
 * real table each copy stands for. The public methods only change Layer fields under its mutex and
 * wake waiters, and SlowSync reads them on whatever thread syncs.
 */
#include "support/SlowDisk.h"

#include <sqlite3.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

// A held sync goes on to the real sync after this long even if nobody releases it.
constexpr std::chrono::seconds kHoldBound{60};

// The layer lives for the whole process: a file opened through it may outlive the SlowDisk.
struct Layer {
    std::mutex mutex;
    std::condition_variable changed;
    // The system's default VFS at construction; every file is opened through it.
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    std::string folder;
    bool active = false;
    bool holding = false;
    // How many syncs sit in the hold right now; WaitForHeldSync waits for it to pass zero.
    int held = 0;
    int syncs = 0;
    std::chrono::milliseconds time{0};
    std::function<void()> hook;
    // The system's methods of each kind of file, and the copy that syncs through SlowSync.
    std::map<const sqlite3_io_methods*, const sqlite3_io_methods*> realOf;
    std::map<const sqlite3_io_methods*, sqlite3_io_methods> slowOf;
};

Layer& TheLayer() {
    // Allocated once and never deleted, so the method tables in slowOf stay valid for files that
    // outlive the SlowDisk, even during static destruction.
    static Layer* layer = new Layer;
    return *layer;
}

// Takes the settings under the lock, then runs the hook and sleeps with the lock released, so a
// hook may call Release or other SlowDisk methods without deadlocking.
int SlowSync(sqlite3_file* file, int flags) {
    Layer& layer = TheLayer();
    const sqlite3_io_methods* real = nullptr;
    std::function<void()> hook;
    std::chrono::milliseconds time{0};
    {
        std::lock_guard<std::mutex> lock(layer.mutex);
        real = layer.realOf.at(file->pMethods);
        // Once the destructor clears active, syncs of files still open go straight to the real
        // sync, uncounted and never held.
        if (layer.active) {
            ++layer.syncs;
            hook = layer.hook;
            time = layer.time;
        }
    }
    if (hook) {
        hook();
    }
    if (time.count() > 0) {
        std::this_thread::sleep_for(time);
    }
    {
        std::unique_lock<std::mutex> lock(layer.mutex);
        // Leaves the hold on Release, on the destructor clearing active, or after kHoldBound,
        // whichever comes first.
        if (layer.active && layer.holding) {
            ++layer.held;
            layer.changed.notify_all();
            // Bounded, so that a program that waits for the disk where it must not is found
            // waiting, not hung.
            layer.changed.wait_for(lock, kHoldBound,
                                   [&] { return !layer.active || !layer.holding; });
            --layer.held;
        }
    }
    return real->xSync(file, flags);
}

// Opens through the real layer first; only successful opens of named files under the folder get
// the rerouted table.
int OpenFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    Layer& layer = TheLayer();
    const int rc = layer.real->xOpen(layer.real, name, file, flags, outFlags);
    if (rc != SQLITE_OK || file->pMethods == nullptr || name == nullptr) {
        return rc;
    }
    std::lock_guard<std::mutex> lock(layer.mutex);
    // The separator keeps "/tmp/a/x.db" in folder "/tmp/a" but leaves "/tmp/ab/x.db" out.
    if (!std::string_view(name).starts_with(layer.folder + "/")) {
        return rc;
    }
    const sqlite3_io_methods* real = file->pMethods;
    auto slow = layer.slowOf.find(real);
    // One copy per distinct real table, reused by every later file; std::map nodes never move, so
    // &slow->second stays valid as file->pMethods.
    if (slow == layer.slowOf.end()) {
        sqlite3_io_methods copy = *real;
        copy.xSync = SlowSync;
        slow = layer.slowOf.emplace(real, copy).first;
        layer.realOf.emplace(&slow->second, real);
    }
    file->pMethods = &slow->second;
    return rc;
}

}  // namespace

SlowDisk::SlowDisk(const std::string& folder) {
    Layer& layer = TheLayer();
    // Initialized first so that sqlite3_vfs_find returns the system's default layer.
    sqlite3_initialize();
    {
        std::lock_guard<std::mutex> lock(layer.mutex);
        layer.real = sqlite3_vfs_find(nullptr);
        layer.folder = folder;
        layer.active = true;
        layer.holding = false;
        layer.syncs = 0;
        layer.time = std::chrono::milliseconds(0);
        layer.hook = nullptr;
        layer.vfs = *layer.real;
        layer.vfs.zName = "halyx-slow-disk";
        // The copy must not carry the real layer's link in SQLite's list of registered layers.
        layer.vfs.pNext = nullptr;
        layer.vfs.xOpen = OpenFile;
    }
    sqlite3_vfs_register(&layer.vfs, 1);
}

SlowDisk::~SlowDisk() {
    Layer& layer = TheLayer();
    // The system's layer becomes the default again for databases opened from now on.
    sqlite3_vfs_unregister(&layer.vfs);
    sqlite3_vfs_register(layer.real, 1);
    std::lock_guard<std::mutex> lock(layer.mutex);
    layer.active = false;
    layer.hook = nullptr;
    layer.changed.notify_all();
}

void SlowDisk::SetSyncTime(std::chrono::milliseconds time) {
    std::lock_guard<std::mutex> lock(TheLayer().mutex);
    TheLayer().time = time;
}

void SlowDisk::Hold() {
    std::lock_guard<std::mutex> lock(TheLayer().mutex);
    TheLayer().holding = true;
}

void SlowDisk::Release() {
    std::lock_guard<std::mutex> lock(TheLayer().mutex);
    TheLayer().holding = false;
    TheLayer().changed.notify_all();
}

// True as soon as one sync is in the hold; false when bound passes first.
bool SlowDisk::WaitForHeldSync(std::chrono::milliseconds bound) {
    Layer& layer = TheLayer();
    std::unique_lock<std::mutex> lock(layer.mutex);
    return layer.changed.wait_for(lock, bound, [&] { return layer.held > 0; });
}

void SlowDisk::OnSync(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(TheLayer().mutex);
    TheLayer().hook = std::move(hook);
}

// The hook runs on every counted sync before its hold; a sync on the holder's thread records it
// and releases, so it and every held sync go on at once.
void SlowDisk::HoldAllButThisThread() {
    const std::thread::id holder = std::this_thread::get_id();
    syncedOnHolder_ = false;
    OnSync([this, holder] {
        if (std::this_thread::get_id() == holder) {
            syncedOnHolder_ = true;
            Release();
        }
    });
    Hold();
}

int SlowDisk::Syncs() const {
    std::lock_guard<std::mutex> lock(TheLayer().mutex);
    return TheLayer().syncs;
}
