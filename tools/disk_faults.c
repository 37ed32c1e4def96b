// A failing disk under one folder, for walking the console by hand and for the tests that run the
// program itself (LD_PRELOAD): each sync of a file under HALYX_FAULT_DIR waits
// HALYX_FAULT_SYNC_MS milliseconds first (only while the file HALYX_FAULT_SLOW_WHEN exists, when
// that is set; the file HALYX_FAULT_SYNC_SEEN is made as such a wait starts), and while the file
// HALYX_FAULT_EIO_WHEN exists, the calls it names fail for the files under the folder: its first
// word is the error (EIO, ENOSPC, EDQUOT, EROFS, ESTALE, ENOLCK, EACCES, or its number; EIO when
// it names none), its second word which calls fail:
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
// Files elsewhere, and every other call, go straight to the C library.
//
//   cc -shared -fPIC -O2 -o disk_faults.so tools/disk_faults.c -ldl
//   LD_PRELOAD=$PWD/disk_faults.so HALYX_FAULT_DIR=<profile> HALYX_FAULT_SYNC_MS=2000 halyx
//   LD_PRELOAD=$PWD/disk_faults.so HALYX_FAULT_DIR=<profile> HALYX_FAULT_EIO_WHEN=/tmp/full halyx
//   echo ENOSPC >/tmp/full    (and rm /tmp/full for room again)
//   echo 'ENOLCK locks' >/tmp/full    (echo 'EIO all', echo 'ENOSPC creates', ...)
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
#include <sys/statvfs.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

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
    if (when == NULL || access(when, F_OK) != 0) {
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
    struct stat st;
    if (!PathUnderFolder(path) || stat(path, &st) != 0 || st.st_uid == geteuid()) {
        return 0;
    }
    return FaultFor(kOpens);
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
    if ((flags & O_CREAT) != 0 && access(path, F_OK) != 0) {
        return FaultFor(kCreates);
    }
    return 0;
}

static void SlowSync(int fd) {
    const char* ms = getenv("HALYX_FAULT_SYNC_MS");
    const char* when = getenv("HALYX_FAULT_SLOW_WHEN");
    if (ms == NULL || atoi(ms) <= 0 || (when != NULL && access(when, F_OK) != 0) ||
        !UnderFolder(fd)) {
        return;
    }
    const char* seen = getenv("HALYX_FAULT_SYNC_SEEN");
    if (seen != NULL) {
        const int mark = open(seen, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (mark >= 0) {
            close(mark);
        }
    }
    const long wait = atol(ms);
    struct timespec time = {wait / 1000, (wait % 1000) * 1000000L};
    while (nanosleep(&time, &time) != 0 && errno == EINTR) {
    }
}

static void SlowWrite(int fd) {
    const char* ms = getenv("HALYX_FAULT_SYNC_MS");
    const char* when = getenv("HALYX_FAULT_HANG_WHEN");
    if (ms == NULL || atoi(ms) <= 0 || when == NULL || access(when, F_OK) != 0 ||
        !UnderFolder(fd)) {
        return;
    }
    const long wait = atol(ms);
    struct timespec time = {wait / 1000, (wait % 1000) * 1000000L};
    while (nanosleep(&time, &time) != 0 && errno == EINTR) {
    }
}

ssize_t write(int fd, const void* buffer, size_t count) {
    const int error = Failing(fd);
    if (error != 0) {
        return Refused(error);
    }
    SlowWrite(fd);
    return NEXT(write)(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    const int error = Failing(fd);
    if (error != 0) {
        return Refused(error);
    }
    SlowWrite(fd);
    return NEXT(pwrite)(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    const int error = Failing(fd);
    if (error != 0) {
        return Refused(error);
    }
    SlowWrite(fd);
    return NEXT(pwrite64)(fd, buffer, count, offset);
}

int fsync(int fd) {
    const int error = Failing(fd);
    if (error != 0) {
        return Refused(error);
    }
    SlowSync(fd);
    return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
    const int error = Failing(fd);
    if (error != 0) {
        return Refused(error);
    }
    SlowSync(fd);
    return NEXT(fdatasync)(fd);
}

ssize_t read(int fd, void* buffer, size_t count) {
    const int error = FailingRead(fd);
    return error != 0 ? Refused(error) : NEXT(read)(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    const int error = FailingRead(fd);
    return error != 0 ? Refused(error) : NEXT(pread)(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    const int error = FailingRead(fd);
    return error != 0 ? Refused(error) : NEXT(pread64)(fd, buffer, count, offset);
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
    return error != 0 ? Refused(error) : NEXT(open)(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    OPEN_MODE(flags, mode);
    const int error = FailingOpen(path, flags);
    return error != 0 ? Refused(error) : NEXT(open64)(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    OPEN_MODE(flags, mode);
    const int error = path[0] == '/' ? FailingOpen(path, flags) : 0;
    return error != 0 ? Refused(error) : NEXT(openat)(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    OPEN_MODE(flags, mode);
    const int error = path[0] == '/' ? FailingOpen(path, flags) : 0;
    return error != 0 ? Refused(error) : NEXT(openat64)(folder, path, flags, mode);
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
    return error != 0 ? Refused(error) : NEXT(fcntl)(fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
    void* argument = NULL;
    FCNTL_ARGUMENT(command, argument);
    const int error = FailingLock(fd, command);
    return error != 0 ? Refused(error) : NEXT(fcntl64)(fd, command, argument);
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
    return error != 0 ? Refused(error) : NEXT(access)(path, mode);
}

int faccessat(int folder, const char* path, int mode, int flags) {
    const int error = path[0] == '/' ? ForeignFile(path) : 0;
    return error != 0 ? Refused(error) : NEXT(faccessat)(folder, path, mode, flags);
}
