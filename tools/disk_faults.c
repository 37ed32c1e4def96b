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
// A failing disk: while the file HALYX_FAULT_EIO_WHEN exists, every write and sync of a file under
// the folder fails: with the error the file names (EIO, ENOSPC, EDQUOT, EROFS or ESTALE, or its
// number), EIO when it names none; while the file HALYX_FAULT_HANG_WHEN exists, every write of a
// file under the folder waits HALYX_FAULT_SYNC_MS milliseconds first (a network home folder that
// stopped answering).
//
//   cc -shared -fPIC -O2 -o disk_faults.so tools/disk_faults.c -ldl
//   LD_PRELOAD=$PWD/disk_faults.so HALYX_FAULT_DIR=<profile> HALYX_FAULT_SYNC_MS=2000 halyx
//   LD_PRELOAD=$PWD/disk_faults.so HALYX_FAULT_DIR=<profile> HALYX_FAULT_OP_MS=200 halyx
//   LD_PRELOAD=$PWD/disk_faults.so HALYX_FAULT_DIR=<profile> HALYX_FAULT_EIO_WHEN=/tmp/full halyx
//   echo ENOSPC >/tmp/full    (and rm /tmp/full for room again)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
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

static int InFolder(const char* path) {
    const char* folder = getenv("HALYX_FAULT_DIR");
    if (folder == NULL || *folder == '\0' || path == NULL) {
        return 0;
    }
    return strncmp(path, folder, strlen(folder)) == 0;
}

static int UnderFolder(int fd) {
    const char* folder = getenv("HALYX_FAULT_DIR");
    if (folder == NULL || *folder == '\0' || fd < 0) {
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
    return InFolder(path);
}

// A path as the call names it, relative ones taken from the folder they are relative to.
static int PathUnderFolder(int dirfd, const char* path) {
    if (path == NULL || getenv("HALYX_FAULT_DIR") == NULL) {
        return 0;
    }
    if (path[0] == '/') {
        return InFolder(path);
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
    return InFolder(whole);
}

// The error the file names.
static int NamedError(const char* when) {
    static const struct {
        const char* name;
        int error;
    } names[] = {
        {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EROFS", EROFS}, {"ESTALE", ESTALE}};
    char text[32] = {0};
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, when, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const ssize_t length = syscall(SYS_read, fd, text, sizeof text - 1);
        syscall(SYS_close, fd);
        text[length > 0 ? length : 0] = '\0';
    }
    text[strcspn(text, " \t\r\n")] = '\0';
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        if (strcmp(text, names[i].name) == 0) {
            return names[i].error;
        }
    }
    const int number = atoi(text);
    return number > 0 ? number : EIO;
}

// The error a write or sync of fd fails with, or 0 when it goes through.
static int Failing(int fd) {
    const char* when = getenv("HALYX_FAULT_EIO_WHEN");
    if (when == NULL || !Exists(when) || !UnderFolder(fd)) {
        return 0;
    }
    return NamedError(when);
}

static int SlowNow(void) {
    const char* when = getenv("HALYX_FAULT_SLOW_WHEN");
    return when == NULL || Exists(when);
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
        Pause(atol(ms));
    }
}

static void OnFile(const char* what, int fd) {
    if (getenv("HALYX_FAULT_DIR") == NULL ||
        (getenv("HALYX_FAULT_HOLD_WHEN") == NULL && getenv("HALYX_FAULT_OP_MS") == NULL)) {
        return;
    }
    if (!UnderFolder(fd)) {
        return;
    }
    char link[64];
    char path[PATH_MAX] = {0};
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    Operation(what, path);
}

static void OnPath(const char* what, int dirfd, const char* path) {
    if (getenv("HALYX_FAULT_DIR") == NULL ||
        (getenv("HALYX_FAULT_HOLD_WHEN") == NULL && getenv("HALYX_FAULT_OP_MS") == NULL)) {
        return;
    }
    if (PathUnderFolder(dirfd, path)) {
        Operation(what, path);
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

// Writes and syncs: they may fail, hang or be slow.
#define WRITE_FAULTS(name, fd)         \
    do {                               \
        const int error = Failing(fd); \
        if (error != 0) {              \
            errno = error;             \
            return -1;                 \
        }                              \
        OnFile(name, fd);              \
    } while (0)

ssize_t write(int fd, const void* buffer, size_t count) {
    WRITE_FAULTS("write", fd);
    SlowWrite(fd);
    return NEXT(write)(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    WRITE_FAULTS("pwrite", fd);
    SlowWrite(fd);
    return NEXT(pwrite)(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    WRITE_FAULTS("pwrite", fd);
    SlowWrite(fd);
    return NEXT(pwrite64)(fd, buffer, count, offset);
}

int fsync(int fd) {
    WRITE_FAULTS("fsync", fd);
    SlowSync(fd);
    return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
    WRITE_FAULTS("fdatasync", fd);
    SlowSync(fd);
    return NEXT(fdatasync)(fd);
}

ssize_t read(int fd, void* buffer, size_t count) {
    OnFile("read", fd);
    return NEXT(read)(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    OnFile("pread", fd);
    return NEXT(pread)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    OnFile("pread", fd);
    return NEXT(pread64)(fd, buffer, count, offset);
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

// Only the locks: the other commands ask nothing of the disk.
int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (command == F_SETLK || command == F_SETLKW || command == F_GETLK || command == F_OFD_SETLK ||
        command == F_OFD_SETLKW || command == F_OFD_GETLK) {
        OnFile("lock", fd);
    }
    return NEXT(fcntl)(fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (command == F_SETLK || command == F_SETLKW || command == F_GETLK || command == F_OFD_SETLK ||
        command == F_OFD_SETLKW || command == F_OFD_GETLK) {
        OnFile("lock", fd);
    }
    return NEXT(fcntl64)(fd, command, argument);
}

int flock(int fd, int operation) {
    OnFile("lock", fd);
    return NEXT(flock)(fd, operation);
}

// open's mode is there only when the flags make a file.
static mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t)
                                                                      : 0;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    OnPath("open", AT_FDCWD, path);
    return NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    OnPath("open", AT_FDCWD, path);
    return NEXT(open64)(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    OnPath("open", dirfd, path);
    return NEXT(openat)(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    OnPath("open", dirfd, path);
    return NEXT(openat64)(dirfd, path, flags, mode);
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

// A stat of a path, or of the file dirfd names when the path is empty.
static void OnStat(int dirfd, const char* path, int flags) {
    if (path != NULL && *path == '\0' && (flags & AT_EMPTY_PATH) != 0) {
        OnFile("fstat", dirfd);
    } else {
        OnPath("stat", dirfd, path);
    }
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

int access(const char* path, int mode) {
    OnPath("access", AT_FDCWD, path);
    return NEXT(access)(path, mode);
}

int faccessat(int dirfd, const char* path, int mode, int flags) {
    OnPath("access", dirfd, path);
    return NEXT(faccessat)(dirfd, path, mode, flags);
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
