/*
 * Gives a test a folder whose disk it can fill, make read-only or slow, in one of two ways chosen
 * at construction. Where the thread can move into a mount namespace of its own and mount there, a
 * small tmpfs is mounted on the folder, and Fill, Free and MakeReadOnly act on it with real
 * writes, unlinks and remounts. Otherwise a wrapper VFS registered as SQLite's default forwards
 * every call to the system's VFS, and for files under the folder fails writes, opens read-only or
 * sleeps before syncs according to the global StandIn. The destructor undoes whichever kind was
 * made.
 */
#include "support/TestDisk.h"

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// ---- the real kind: a tmpfs in a mount namespace of the test's own ----

// The tmpfs is small: a profile's stores take a few hundred kilobytes.
constexpr const char* kTmpfsOptions = "size=8m,mode=0700";

// Set by PreferStandIn and read only when a TestDisk is constructed.
bool g_preferStandIn = false;

// The test's thread (and what it starts later) leaves the machine's mount namespace for one of
// its own, once; mounts made there never reach the machine's.
bool OwnMountNamespace(std::string& error) {
    // The namespace is tried at most once per process; later TestDisks reuse the outcome and the
    // reason.
    static int state = 0;  // 0 not tried, 1 made, -1 impossible
    static std::string why;
    if (state == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            why = std::string("unshare: ") + std::strerror(errno);
            state = -1;
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            why = std::string("private mounts: ") + std::strerror(errno);
            state = -1;
        } else {
            state = 1;
        }
    }
    error = why;
    return state == 1;
}

// ---- the stand-in: an SQLite file layer over the system's ----

enum class Mode { Normal, Full, ReadOnly };

// real and folder are set by InstallStandIn; mode and the delay are atomic because the file
// methods read them on whichever thread runs the SQLite call.
struct StandIn {
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    std::string folder;
    std::atomic<Mode> mode{Mode::Normal};
    std::atomic<int> syncDelayMs{0};
};
StandIn g_standIn;

// SQLite allocates szOsFile bytes for each file: this header comes first, so the casts between
// sqlite3_file* and LayerFile* hold, and the real layer's file takes the bytes right after it.
struct LayerFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool watched;
};

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<LayerFile*>(file)->real;
}

bool Watched(sqlite3_file* file) {
    return reinterpret_cast<LayerFile*>(file)->watched;
}

// The real file is closed only if its open set methods; clearing pMethods marks the wrapper
// closed.
int Close(sqlite3_file* file) {
    sqlite3_file* real = Real(file);
    const int rc = real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
    file->pMethods = nullptr;
    return rc;
}
int Read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    return Real(file)->pMethods->xRead(Real(file), out, amount, offset);
}
int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    // Only watched files fail: in Full mode a write to <folder>/config.db returns SQLITE_FULL,
    // while a write to a file elsewhere reaches the disk.
    if (Watched(file) && g_standIn.mode.load() != Mode::Normal) {
        return g_standIn.mode.load() == Mode::Full ? SQLITE_FULL : SQLITE_READONLY;
    }
    return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
    // Read once, so a change mid-call affects only later syncs.
    const int delay = g_standIn.syncDelayMs.load();
    if (Watched(file) && delay > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    return Real(file)->pMethods->xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Real(file)->pMethods->xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xLock(Real(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
    return Real(file)->pMethods->xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    Real(file)->pMethods->xShmBarrier(Real(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    // No memory-mapped reads: every byte goes through Read and Write.
    (void)file;
    (void)offset;
    (void)amount;
    *out = nullptr;
    return SQLITE_OK;
}
// Fetch never maps anything, so there is nothing to release.
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* data) {
    (void)file;
    (void)offset;
    (void)data;
    return SQLITE_OK;
}

// Version 3, so SQLite also calls the shared-memory and fetch entries; only Write, Sync and Fetch
// behave differently from the real file's methods.
const sqlite3_io_methods kLayerMethods = {3,
                                          Close,
                                          Read,
                                          Write,
                                          Truncate,
                                          Sync,
                                          FileSize,
                                          Lock,
                                          Unlock,
                                          CheckReservedLock,
                                          FileControl,
                                          SectorSize,
                                          DeviceCharacteristics,
                                          ShmMap,
                                          ShmLock,
                                          ShmBarrier,
                                          ShmUnmap,
                                          Fetch,
                                          Unfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* layer = reinterpret_cast<LayerFile*>(file);
    // The real file lives in the bytes just past the header, room that szOsFile reserves.
    layer->real = reinterpret_cast<sqlite3_file*>(layer + 1);
    layer->real->pMethods = nullptr;
    // Whether a file is watched is fixed at open; a file opened before the folder's path matches
    // stays unwatched.
    layer->watched = name != nullptr && std::string_view(name).starts_with(g_standIn.folder + "/");
    file->pMethods = nullptr;
    // The read-only flags apply only at open, so stores already open keep writable handles; their
    // writes still fail through Write with SQLITE_READONLY.
    if (layer->watched && g_standIn.mode.load() == Mode::ReadOnly) {
        // As in a folder that cannot be written: the database opens for reading only, and the
        // journal that a write would need cannot be made.
        if ((flags & SQLITE_OPEN_MAIN_DB) == 0) {
            // Journals, WAL and temporary files under the folder fail to open, as in a folder
            // nothing can be created in.
            return SQLITE_CANTOPEN;
        }
        // E.g. MAIN_DB | READWRITE | CREATE becomes MAIN_DB | READONLY.
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = g_standIn.real->xOpen(g_standIn.real, name, layer->real, flags, outFlags);
    // The wrapper gets methods only when the real open set them; rc is passed on as it came.
    if (layer->real->pMethods != nullptr) {
        file->pMethods = &kLayerMethods;
    }
    return rc;
}
// The layer-wide entries forward unchanged; only files are wrapped.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_standIn.real->xDelete(g_standIn.real, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_standIn.real->xAccess(g_standIn.real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_standIn.real->xFullPathname(g_standIn.real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_standIn.real->xDlOpen(g_standIn.real, name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
    g_standIn.real->xDlError(g_standIn.real, size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_standIn.real->xDlSym(g_standIn.real, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    g_standIn.real->xDlClose(g_standIn.real, handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return g_standIn.real->xRandomness(g_standIn.real, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    return g_standIn.real->xSleep(g_standIn.real, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_standIn.real->xCurrentTime(g_standIn.real, out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    return g_standIn.real->xGetLastError(g_standIn.real, size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_standIn.real->xCurrentTimeInt64(g_standIn.real, out);
}

bool InstallStandIn(const std::string& folder, std::string& error) {
    sqlite3_initialize();
    g_standIn.real = sqlite3_vfs_find(nullptr);
    // Version 2 is needed because the wrapper declares version 2 and forwards xCurrentTimeInt64,
    // which only layers of version 2 and up provide.
    if (g_standIn.real == nullptr || g_standIn.real->iVersion < 2) {
        error = "no SQLite file layer to stand on";
        return false;
    }
    g_standIn.folder = folder;
    g_standIn.mode = Mode::Normal;
    sqlite3_vfs& vfs = g_standIn.vfs;
    vfs = sqlite3_vfs{};
    vfs.iVersion = 2;
    // Header and real file in one block, so Open can place the real file just past the header.
    vfs.szOsFile = static_cast<int>(sizeof(LayerFile)) + g_standIn.real->szOsFile;
    vfs.mxPathname = g_standIn.real->mxPathname;
    vfs.zName = "halyx-test-disk";
    vfs.xOpen = Open;
    vfs.xDelete = Delete;
    vfs.xAccess = Access;
    vfs.xFullPathname = FullPathname;
    vfs.xDlOpen = DlOpen;
    vfs.xDlError = DlError;
    vfs.xDlSym = DlSym;
    vfs.xDlClose = DlClose;
    vfs.xRandomness = Randomness;
    vfs.xSleep = Sleep;
    vfs.xCurrentTime = CurrentTime;
    vfs.xGetLastError = GetLastError;
    vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The default for every database opened from now on.
    if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) {
        error = "the SQLite file layer could not be registered";
        return false;
    }
    return true;
}

}  // namespace

void TestDisk::PreferStandIn(bool on) {
    g_preferStandIn = on;
}

TestDisk::TestDisk(const std::string& folder) : folder_(folder), filler_(folder + "/.filler") {
    std::string why;
    const char* kind = std::getenv("HALYX_TEST_DISK");
    const bool standIn =
        g_preferStandIn || (kind != nullptr && std::string_view(kind) == "stand-in");
    if (!standIn && OwnMountNamespace(why)) {
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, kTmpfsOptions) == 0) {
            real_ = true;
            ready_ = true;
            return;
        }
        why = std::string("tmpfs: ") + std::strerror(errno);
    }
    ready_ = InstallStandIn(folder_, error_);
    if (!ready_) {
        error_ += " (and no file system of its own: " + why + ")";
    }
}

bool TestDisk::SlowSyncs(int milliseconds) {
    // On a real file system, or when nothing was installed, the delay is not set.
    if (real_ || !ready_) {
        return false;
    }
    g_standIn.syncDelayMs = milliseconds;
    return true;
}

TestDisk::~TestDisk() {
    if (real_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    } else if (ready_) {
        g_standIn.mode = Mode::Normal;
        g_standIn.syncDelayMs = 0;
        sqlite3_vfs_unregister(&g_standIn.vfs);
    }
}

bool TestDisk::Fill() {
    if (!real_) {
        g_standIn.mode = Mode::Full;
        return ready_;
    }
    const int fd = ::open(filler_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = std::string("filler: ") + std::strerror(errno);
        return false;
    }
    // Large writes first, then single bytes: not even a byte is left.
    bool full = false;
    // Each pass writes until write returns 0 or -1; full comes from the last pass, the single-byte
    // one, whose final failure must be ENOSPC.
    for (size_t size : {size_t{65536}, size_t{1}}) {
        const std::vector<char> block(size, 'F');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        full = errno == ENOSPC;
    }
    ::close(fd);
    if (!full) {
        error_ = std::string("filler: ") + std::strerror(errno);
    }
    return full;
}

bool TestDisk::Free() {
    if (!real_) {
        g_standIn.mode = Mode::Normal;
        return ready_;
    }
    // A missing filler counts as freed, so Free without Fill succeeds.
    return ::unlink(filler_.c_str()) == 0 || errno == ENOENT;
}

bool TestDisk::MakeReadOnly() {
    if (!real_) {
        g_standIn.mode = Mode::ReadOnly;
        return ready_;
    }
    // Remounted with the same size and mode options, only read-only now.
    if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, kTmpfsOptions) != 0) {
        error_ = std::string("read-only: ") + std::strerror(errno);
        return false;
    }
    return true;
}
