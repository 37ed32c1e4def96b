// A failing disk under one folder, for walking the console by hand and for the tests that run the
// program itself (LD_PRELOAD): each sync of a file under HALYX_FAULT_DIR waits
// HALYX_FAULT_SYNC_MS milliseconds first (only while the file HALYX_FAULT_SLOW_WHEN exists, when
// that is set; the file HALYX_FAULT_SYNC_SEEN is made as such a wait starts), and while the file
// HALYX_FAULT_EIO_WHEN exists, every write and sync of a file under the folder fails: with the
// error the file names (EIO, ENOSPC, EDQUOT, EROFS or ESTALE, or its number), EIO when it names
// none; while the file HALYX_FAULT_HANG_WHEN exists, every write of a file under the folder waits
// HALYX_FAULT_SYNC_MS milliseconds first (a network home folder that stopped answering).
// Files elsewhere, and every other call, go straight to the C library.
//
//   cc -shared -fPIC -O2 -o disk_faults.so tools/disk_faults.c -ldl
//   LD_PRELOAD=$PWD/disk_faults.so HALYX_FAULT_DIR=<profile> HALYX_FAULT_SYNC_MS=2000 halyx
//   LD_PRELOAD=$PWD/disk_faults.so HALYX_FAULT_DIR=<profile> HALYX_FAULT_EIO_WHEN=/tmp/full halyx
//   echo ENOSPC >/tmp/full    (and rm /tmp/full for room again)
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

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

// The error the file names.
static int NamedError(const char* when) {
    static const struct {
        const char* name;
        int error;
    } names[] = {
        {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EROFS", EROFS}, {"ESTALE", ESTALE}};
    char text[32] = {0};
    const int fd = open(when, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const ssize_t length = read(fd, text, sizeof text - 1);
        close(fd);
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
    if (when == NULL || access(when, F_OK) != 0 || !UnderFolder(fd)) {
        return 0;
    }
    return NamedError(when);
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

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void* buffer, size_t count) {
    const int error = Failing(fd);
    if (error != 0) {
        errno = error;
        return -1;
    }
    SlowWrite(fd);
    return NEXT(write)(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
    const int error = Failing(fd);
    if (error != 0) {
        errno = error;
        return -1;
    }
    SlowWrite(fd);
    return NEXT(pwrite)(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset) {
    const int error = Failing(fd);
    if (error != 0) {
        errno = error;
        return -1;
    }
    SlowWrite(fd);
    return NEXT(pwrite64)(fd, buffer, count, offset);
}

int fsync(int fd) {
    const int error = Failing(fd);
    if (error != 0) {
        errno = error;
        return -1;
    }
    SlowSync(fd);
    return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
    const int error = Failing(fd);
    if (error != 0) {
        errno = error;
        return -1;
    }
    SlowSync(fd);
    return NEXT(fdatasync)(fd);
}
