// A failing disk under one folder, for walking the console by hand and for the tests that run the
// program itself (LD_PRELOAD). Only files under HALYX_FAULT_DIR are touched; files elsewhere, and
// every other call, go straight to the C library.
//
// Slow syncs: each sync of a file under the folder waits HALYX_FAULT_SYNC_MS milliseconds first
// (only while the file HALYX_FAULT_SLOW_WHEN exists, when that is set; the file
// HALYX_FAULT_SYNC_SEEN is made as such a wait starts).
//
// A slow disk: each operation on a file under the folder (open, read, write, sync, stat, access,
// lock, rename, unlink, close...) waits HALYX_FAULT_OP_MS milliseconds first, as every call on a
// network home folder waits for its server (only while HALYX_FAULT_SLOW_WHEN exists, when set).
//
// A held disk: while the file HALYX_FAULT_HOLD_WHEN exists, each operation on a file under the
// folder waits until it is removed (the file HALYX_FAULT_HELD_SEEN is made as such a wait
// starts). When the file names a thread (its id, as gettid gives it), an operation of that thread
// is not held: it removes the file, which lets every held operation go, and writes what it was
// into the file's name with ".touched" added, so that a test finds the thread that must never
// wait for the disk waiting for it rather than a hang.
//
// A failing disk: while the file HALYX_FAULT_EIO_WHEN exists, the calls it names fail for the
// files under the folder: its first word is the error (EIO, ENOSPC, EDQUOT, EROFS, ESTALE, ENOLCK,
// EACCES, or its number; EIO when it names none), its second word which calls fail:
//   writes   every write and sync (the default): a full disk, a used-up quota, a read-only file
//            system, a vanished network mount, a failing disk
//   all      every read, write and sync too: a disk that has gone (a pulled USB stick)
//   locks    every record lock, writes going through: a file system without locks (ENOLCK)
//   creates  every new file, and statvfs says no file entries are left while space is: a disk
//            whose inodes are used up (ENOSPC)
//   opens    every open and access check of a file another user owns, as the kernel refuses
//            them to a user who is not root (EACCES): files left behind by a run as root
// While the file HALYX_FAULT_HANG_WHEN exists, every write of a file under the folder waits
// HALYX_FAULT_SYNC_MS milliseconds first (a network home folder that stopped answering).
//
//   cc -shared -fPIC -O2 -o disk_faults.so tools/disk_faults.c -ldl
//   LD_PRELOAD=$PWD/disk_faults.so HALYX_FAULT_DIR=<profile> HALYX_FAULT_SYNC_MS=2000 halyx
//   LD_PRELOAD=$PWD/disk_faults.so HALYX_FAULT_DIR=<profile> HALYX_FAULT_OP_MS=200 halyx
//   (with HALYX_FAULT_COUNT_TO=<file>, the file keeps the number of operations slowed so far)
//   LD_PRELOAD=$PWD/disk_faults.so HALYX_FAULT_DIR=<profile> HALYX_FAULT_EIO_WHEN=/tmp/full halyx
//   echo ENOSPC >/tmp/full    (and rm /tmp/full for room again)
//   echo 'ENOLCK locks' >/tmp/full    (echo 'EIO all', echo 'ENOSPC creates', ...)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

// The C library's own function, looked up once.
#define NEXT(name)                                             \
    ({                                                         \
        static __typeof__(&name) real;                         \
        if (real == NULL) {                                    \
            real = (__typeof__(&name))dlsym(RTLD_NEXT, #name); \
        }                                                      \
        real;                                                  \
    })

// The shim's own look at its marker files, past every wrapper below.
static int Exists(const char* path) {
    return path != NULL && syscall(SYS_faccessat, AT_FDCWD, path, F_OK, 0) == 0;
}

static void Touch(const char* path, const char* text) {
    if (path == NULL) {
        return;
    }
    const int fd =
        (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (text != NULL) {
            syscall(SYS_write, fd, text, strlen(text));
        }
        syscall(SYS_close, fd);
    }
}

static void Pause(long ms) {
    struct timespec time = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&time, &time) != 0 && errno == EINTR) {
    }
}

// Which calls the fault file names.
enum Calls { kWrites, kAll, kLocks, kCreates, kOpens };

static int PathUnderFolder(const char* path) {
    const char* folder = getenv("HALYX_FAULT_DIR");
    if (folder == NULL || *folder == '\0' || path == NULL) {
        return 0;
    }
    return strncmp(path, folder, strlen(folder)) == 0;
}

static int UnderFolder(int fd) {
    const char* folder = getenv("HALYX_FAULT_DIR");
    if (folder == NULL || *folder == '\0') {
        return 0;
    }
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0) {
        return 0;
    }
    path[length] = '\0';
    return strncmp(path, folder, strlen(folder)) == 0;
}

// The error the file names, and which calls fail with it. Read with the C library's own calls,
// never through the ones wrapped here.
static int NamedError(const char* when, enum Calls* calls) {
    static const struct {
        const char* name;
        int error;
    } names[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EROFS", EROFS},
                 {"ESTALE", ESTALE}, {"ENOLCK", ENOLCK}, {"EACCES", EACCES}};
    static const struct {
        const char* name;
        enum Calls calls;
    } kinds[] = {{"writes", kWrites},
                 {"all", kAll},
                 {"locks", kLocks},
                 {"creates", kCreates},
                 {"opens", kOpens}};
    char text[64] = {0};
    const int fd = NEXT(open)(when, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const ssize_t length = NEXT(read)(fd, text, sizeof text - 1);
        close(fd);
        text[length > 0 ? length : 0] = '\0';
    }
    char* second = text + strcspn(text, " \t\r\n");
    if (*second != '\0') {
        *second++ = '\0';
        second += strspn(second, " \t");
        second[strcspn(second, " \t\r\n")] = '\0';
    }
    *calls = kWrites;
    for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i) {
        if (strcmp(second, kinds[i].name) == 0) {
            *calls = kinds[i].calls;
        }
    }
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        if (strcmp(text, names[i].name) == 0) {
            return names[i].error;
        }
    }
    const int number = atoi(text);
    return number > 0 ? number : EIO;
}

// The error the fault gives now for these calls, or 0 while they go through.
static int FaultFor(enum Calls asked) {
    const char* when = getenv("HALYX_FAULT_EIO_WHEN");
    if (when == NULL || !Exists(when)) {
        return 0;
    }
    enum Calls calls = kWrites;
    const int error = NamedError(when, &calls);
    if (calls == asked || (calls == kAll && (asked == kWrites || asked == kAll))) {
        return error;
    }
    return 0;
}

// A call refused with the error: what the C library answers for it.
static int Refused(int error) {
    errno = error;
    return -1;
}

// The error a write or sync of fd fails with, or 0 when it goes through.
static int Failing(int fd) {
    const int error = FaultFor(kWrites);
    return error != 0 && UnderFolder(fd) ? error : 0;
}

// The same for a read.
static int FailingRead(int fd) {
    const int error = FaultFor(kAll);
    return error != 0 && UnderFolder(fd) ? error : 0;
}

// A file under the folder that another user owns, while the fault names the opens.
static int ForeignFile(const char* path) {
    if (!PathUnderFolder(path)) {
        return 0;
    }
    const int error = FaultFor(kOpens);
    struct stat st;
    if (error == 0 || NEXT(stat)(path, &st) != 0 || st.st_uid == geteuid()) {
        return 0;
    }
    return error;
}

// The error an open of path fails with, or 0.
static int FailingOpen(const char* path, int flags) {
    if (!PathUnderFolder(path)) {
        return 0;
    }
    const int foreign = ForeignFile(path);
    if (foreign != 0) {
        return foreign;
    }
    if ((flags & O_CREAT) != 0 && !Exists(path)) {
        return FaultFor(kCreates);
    }
    return 0;
}

// A path as the call names it, relative ones taken from the folder they are relative to.
static int PathAtUnderFolder(int dirfd, const char* path) {
    if (path == NULL || getenv("HALYX_FAULT_DIR") == NULL) {
        return 0;
    }
    if (path[0] == '/') {
        return PathUnderFolder(path);
    }
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (getcwd(base, sizeof base) == NULL) {
            return 0;
        }
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        const ssize_t length = readlink(link, base, sizeof base - 1);
        if (length <= 0) {
            return 0;
        }
        base[length] = '\0';
    }
    char whole[2 * PATH_MAX + 2];
    snprintf(whole, sizeof whole, "%s/%s", base, path);
    return PathUnderFolder(whole);
}

static int SlowNow(void) {
    const char* when = getenv("HALYX_FAULT_SLOW_WHEN");
    return when == NULL || Exists(when);
}

// The operations slowed so far, kept in the file HALYX_FAULT_COUNT_TO (when set) as a decimal
// number, so that whoever starts the program can tell how many a stretch of its work took.
static void CountOperation(void) {
    static atomic_long counted;
    const char* to = getenv("HALYX_FAULT_COUNT_TO");
    if (to == NULL) {
        return;
    }
    char text[32];
    const int length = snprintf(text, sizeof text, "%020ld\n", atomic_fetch_add(&counted, 1) + 1);
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, to, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        syscall(SYS_pwrite64, fd, text, (size_t)length, (off_t)0);
        syscall(SYS_close, fd);
    }
}

// What every operation on a file under the folder meets first: a held disk, then a slow one.
// what: the call and its file, for the note of a thread that must not wait.
static void Operation(const char* what, const char* path) {
    const char* hold = getenv("HALYX_FAULT_HOLD_WHEN");
    if (hold != NULL && Exists(hold)) {
        char named[32] = {0};
        const int fd = (int)syscall(SYS_openat, AT_FDCWD, hold, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            syscall(SYS_read, fd, named, sizeof named - 1);
            syscall(SYS_close, fd);
        }
        const long free = atol(named);
        if (free > 0 && free == (long)syscall(SYS_gettid)) {
            char touched[PATH_MAX];
            char note[PATH_MAX + 64];
            snprintf(touched, sizeof touched, "%s.touched", hold);
            snprintf(note, sizeof note, "%s %s\n", what, path != NULL ? path : "");
            Touch(touched, note);
            syscall(SYS_unlinkat, AT_FDCWD, hold, 0);
        } else {
            Touch(getenv("HALYX_FAULT_HELD_SEEN"), NULL);
            while (Exists(hold)) {
                Pause(2);
            }
        }
    }
    const char* ms = getenv("HALYX_FAULT_OP_MS");
    if (ms != NULL && atol(ms) > 0 && SlowNow()) {
        CountOperation();
        Pause(atol(ms));
    }
}

static int SlowOrHeld(void) {
    return getenv("HALYX_FAULT_DIR") != NULL &&
           (getenv("HALYX_FAULT_HOLD_WHEN") != NULL || getenv("HALYX_FAULT_OP_MS") != NULL);
}

// Neither leaves errno changed: the call it stands before sets it, or not, as it always does.
static void OnFile(const char* what, int fd) {
    if (!SlowOrHeld()) {
        return;
    }
    const int saved = errno;
    if (!UnderFolder(fd)) {
        errno = saved;
        return;
    }
    char link[64];
    char path[PATH_MAX] = {0};
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    Operation(what, path);
    errno = saved;
}

static void OnPath(const char* what, int dirfd, const char* path) {
    if (!SlowOrHeld()) {
        return;
    }
    const int saved = errno;
    if (PathAtUnderFolder(dirfd, path)) {
        Operation(what, path);
    }
    errno = saved;
}

// A stat of a path, or of the file dirfd names when the path is empty.
static void OnStat(int dirfd, const char* path, int flags) {
    if (path != NULL && *path == '\0' && (flags & AT_EMPTY_PATH) != 0) {
        OnFile("fstat", dirfd);
    } else {
        OnPath("stat", dirfd, path);
    }
}

static void SlowSync(int fd) {
    const char* ms = getenv("HALYX_FAULT_SYNC_MS");
    if (ms == NULL || atoi(ms) <= 0 || !SlowNow() || !UnderFolder(fd)) {
        return;
    }
    Touch(getenv("HALYX_FAULT_SYNC_SEEN"), NULL);
    Pause(atol(ms));
}

static void SlowWrite(int fd) {
    const char* ms = getenv("HALYX_FAULT_SYNC_MS");
    const char* when = getenv("HALYX_FAULT_HANG_WHEN");
    if (ms == NULL || atoi(ms) <= 0 || when == NULL || !Exists(when) || !UnderFolder(fd)) {
        return;
    }
    Pause(atol(ms));
}

ssize_t write(int fd, const void* buffer, size_t count) {
    const int error = Failing(fd);
    if (error != 0) {
        return Refused(error);
    }
    OnFile("write", fd);
    SlowWrite(fd);
    return NEXT(write)(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    const int error = Failing(fd);
    if (error != 0) {
        return Refused(error);
    }
    OnFile("pwrite", fd);
    SlowWrite(fd);
    return NEXT(pwrite)(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    const int error = Failing(fd);
    if (error != 0) {
        return Refused(error);
    }
    OnFile("pwrite", fd);
    SlowWrite(fd);
    return NEXT(pwrite64)(fd, buffer, count, offset);
}

int fsync(int fd) {
    const int error = Failing(fd);
    if (error != 0) {
        return Refused(error);
    }
    OnFile("fsync", fd);
    SlowSync(fd);
    return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
    const int error = Failing(fd);
    if (error != 0) {
        return Refused(error);
    }
    OnFile("fdatasync", fd);
    SlowSync(fd);
    return NEXT(fdatasync)(fd);
}

ssize_t read(int fd, void* buffer, size_t count) {
    const int error = FailingRead(fd);
    if (error != 0) {
        return Refused(error);
    }
    OnFile("read", fd);
    return NEXT(read)(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    const int error = FailingRead(fd);
    if (error != 0) {
        return Refused(error);
    }
    OnFile("pread", fd);
    return NEXT(pread)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    const int error = FailingRead(fd);
    if (error != 0) {
        return Refused(error);
    }
    OnFile("pread", fd);
    return NEXT(pread64)(fd, buffer, count, offset);
}

// The mode of an open that may create, as the C library's own open takes it.
#define OPEN_MODE(flags, mode)                          \
    do {                                                \
        if (((flags) & (O_CREAT | __O_TMPFILE)) != 0) { \
            va_list arguments;                          \
            va_start(arguments, flags);                 \
            mode = va_arg(arguments, mode_t);           \
            va_end(arguments);                          \
        }                                               \
    } while (0)

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    OPEN_MODE(flags, mode);
    const int error = FailingOpen(path, flags);
    if (error != 0) {
        return Refused(error);
    }
    OnPath("open", AT_FDCWD, path);
    return NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    OPEN_MODE(flags, mode);
    const int error = FailingOpen(path, flags);
    if (error != 0) {
        return Refused(error);
    }
    OnPath("open", AT_FDCWD, path);
    return NEXT(open64)(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    OPEN_MODE(flags, mode);
    const int error = path[0] == '/' ? FailingOpen(path, flags) : 0;
    if (error != 0) {
        return Refused(error);
    }
    OnPath("open", folder, path);
    return NEXT(openat)(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    OPEN_MODE(flags, mode);
    const int error = path[0] == '/' ? FailingOpen(path, flags) : 0;
    if (error != 0) {
        return Refused(error);
    }
    OnPath("open", folder, path);
    return NEXT(openat64)(folder, path, flags, mode);
}

static int IsLockCommand(int command) {
    return command == F_SETLK || command == F_SETLKW || command == F_GETLK ||
           command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_OFD_GETLK;
}

// A record lock of a file under the folder fails while the fault names the locks.
static int FailingLock(int fd, int command) {
    if (!IsLockCommand(command)) {
        return 0;
    }
    const int error = FaultFor(kLocks);
    return error != 0 && UnderFolder(fd) ? error : 0;
}

// The third argument of fcntl, whatever it is, as the C library's own fcntl takes it.
#define FCNTL_ARGUMENT(command, argument)    \
    do {                                     \
        va_list arguments;                   \
        va_start(arguments, command);        \
        argument = va_arg(arguments, void*); \
        va_end(arguments);                   \
    } while (0)

int fcntl(int fd, int command, ...) {
    void* argument = NULL;
    FCNTL_ARGUMENT(command, argument);
    const int error = FailingLock(fd, command);
    if (error != 0) {
        return Refused(error);
    }
    if (IsLockCommand(command)) {
        OnFile("lock", fd);
    }
    return NEXT(fcntl)(fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
    void* argument = NULL;
    FCNTL_ARGUMENT(command, argument);
    const int error = FailingLock(fd, command);
    if (error != 0) {
        return Refused(error);
    }
    if (IsLockCommand(command)) {
        OnFile("lock", fd);
    }
    return NEXT(fcntl64)(fd, command, argument);
}

// While new files fail for want of file entries, the folder's file system says none are left.
static void NoEntriesLeft(struct statvfs* info) {
    if (FaultFor(kCreates) != 0) {
        info->f_ffree = 0;
        info->f_favail = 0;
    }
}

int statvfs(const char* path, struct statvfs* info) {
    const int result = NEXT(statvfs)(path, info);
    if (result == 0 && PathUnderFolder(path)) {
        NoEntriesLeft(info);
    }
    return result;
}

int statvfs64(const char* path, struct statvfs64* info) {
    const int result = NEXT(statvfs64)(path, info);
    if (result == 0 && PathUnderFolder(path)) {
        NoEntriesLeft((struct statvfs*)info);
    }
    return result;
}

int fstatvfs(int fd, struct statvfs* info) {
    const int result = NEXT(fstatvfs)(fd, info);
    if (result == 0 && UnderFolder(fd)) {
        NoEntriesLeft(info);
    }
    return result;
}

int access(const char* path, int mode) {
    const int error = ForeignFile(path);
    if (error != 0) {
        return Refused(error);
    }
    OnPath("access", AT_FDCWD, path);
    return NEXT(access)(path, mode);
}

int faccessat(int folder, const char* path, int mode, int flags) {
    const int error = path[0] == '/' ? ForeignFile(path) : 0;
    if (error != 0) {
        return Refused(error);
    }
    OnPath("access", folder, path);
    return NEXT(faccessat)(folder, path, mode, flags);
}

int close(int fd) {
    OnFile("close", fd);
    return NEXT(close)(fd);
}

int ftruncate(int fd, off_t length) {
    OnFile("ftruncate", fd);
    return NEXT(ftruncate)(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    OnFile("ftruncate", fd);
    return NEXT(ftruncate64)(fd, length);
}

int fstat(int fd, struct stat* buffer) {
    OnFile("fstat", fd);
    return NEXT(fstat)(fd, buffer);
}

int fstat64(int fd, struct stat64* buffer) {
    OnFile("fstat", fd);
    return NEXT(fstat64)(fd, buffer);
}

int fchmod(int fd, mode_t mode) {
    OnFile("fchmod", fd);
    return NEXT(fchmod)(fd, mode);
}

int flock(int fd, int operation) {
    OnFile("lock", fd);
    return NEXT(flock)(fd, operation);
}

FILE* fopen(const char* path, const char* mode) {
    OnPath("open", AT_FDCWD, path);
    return NEXT(fopen)(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
    OnPath("open", AT_FDCWD, path);
    return NEXT(fopen64)(path, mode);
}

int stat(const char* path, struct stat* buffer) {
    OnPath("stat", AT_FDCWD, path);
    return NEXT(stat)(path, buffer);
}

int stat64(const char* path, struct stat64* buffer) {
    OnPath("stat", AT_FDCWD, path);
    return NEXT(stat64)(path, buffer);
}

int lstat(const char* path, struct stat* buffer) {
    OnPath("stat", AT_FDCWD, path);
    return NEXT(lstat)(path, buffer);
}

int lstat64(const char* path, struct stat64* buffer) {
    OnPath("stat", AT_FDCWD, path);
    return NEXT(lstat64)(path, buffer);
}

int fstatat(int dirfd, const char* path, struct stat* buffer, int flags) {
    OnStat(dirfd, path, flags);
    return NEXT(fstatat)(dirfd, path, buffer, flags);
}

int fstatat64(int dirfd, const char* path, struct stat64* buffer, int flags) {
    OnStat(dirfd, path, flags);
    return NEXT(fstatat64)(dirfd, path, buffer, flags);
}

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* buffer) {
    OnStat(dirfd, path, flags);
    return NEXT(statx)(dirfd, path, flags, mask, buffer);
}

// Resolving a name looks at every folder on its way, as a stat of each does.
char* realpath(const char* path, char* resolved) {
    OnPath("realpath", AT_FDCWD, path);
    return NEXT(realpath)(path, resolved);
}

int unlink(const char* path) {
    OnPath("unlink", AT_FDCWD, path);
    return NEXT(unlink)(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
    OnPath("unlink", dirfd, path);
    return NEXT(unlinkat)(dirfd, path, flags);
}

int rename(const char* from, const char* to) {
    OnPath("rename", AT_FDCWD, from);
    return NEXT(rename)(from, to);
}

int renameat(int fromfd, const char* from, int tofd, const char* to) {
    OnPath("rename", fromfd, from);
    return NEXT(renameat)(fromfd, from, tofd, to);
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags) {
    OnPath("rename", fromfd, from);
    return NEXT(renameat2)(fromfd, from, tofd, to, flags);
}

int mkdir(const char* path, mode_t mode) {
    OnPath("mkdir", AT_FDCWD, path);
    return NEXT(mkdir)(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    OnPath("mkdir", dirfd, path);
    return NEXT(mkdirat)(dirfd, path, mode);
}

int rmdir(const char* path) {
    OnPath("rmdir", AT_FDCWD, path);
    return NEXT(rmdir)(path);
}
