#include "platform/FileOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

extern char** environ;

namespace {

// Keeps posix_spawn's C structures paired with their destroy calls on every path.
struct SpawnActions {
    SpawnActions() { ok = posix_spawn_file_actions_init(&actions) == 0; }
    ~SpawnActions() {
        if (ok) {
            posix_spawn_file_actions_destroy(&actions);
        }
    }
    posix_spawn_file_actions_t actions;
    bool ok;
};

// The opener starts with no signal blocked and SIGPIPE at its default, whatever the calling
// thread blocks or the process ignores (the network code ignores SIGPIPE).
struct SpawnAttributes {
    SpawnAttributes() {
        ok = posix_spawnattr_init(&attributes) == 0;
        if (ok) {
            sigset_t none, reset;
            sigemptyset(&none);
            sigemptyset(&reset);
            sigaddset(&reset, SIGPIPE);
            ok = posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                 posix_spawnattr_setsigdefault(&attributes, &reset) == 0 &&
                 posix_spawnattr_setflags(&attributes,
                                          POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
        }
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    posix_spawnattr_t attributes;
    bool ok;
};

}  // namespace

FileOpener::FileOpener(std::string program) : program_(std::move(program)) {}

FileOpener::~FileOpener() {
    CollectEnded();
}

bool FileOpener::Open(const std::string& path) {
    CollectEnded();
    // An empty path, or one with a NUL that would silently cut it short, names no file we
    // mean; a path that starts with "-" would read as an option of the opener.
    if (path.empty() || path.find('\0') != std::string::npos) {
        std::lock_guard lock(mutex_);
        lastError_ = EINVAL;
        return false;
    }
    std::string argument = path.front() == '-' ? "./" + path : path;

    SpawnActions actions;
    SpawnAttributes attributes;
    if (!actions.ok || !attributes.ok ||
        posix_spawn_file_actions_addopen(&actions.actions, STDIN_FILENO, "/dev/null", O_RDONLY,
                                         0) != 0) {
        std::lock_guard lock(mutex_);
        lastError_ = ENOMEM;
        return false;
    }
    std::string program = program_;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, program.c_str(), &actions.actions, &attributes.attributes,
                                    argv, environ);
    std::lock_guard lock(mutex_);
    if (result != 0) {
        lastError_ = result;
        return false;
    }
    running_.push_back(pid);
    lastError_ = 0;
    return true;
}

int FileOpener::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

size_t FileOpener::CollectEnded() {
    std::lock_guard lock(mutex_);
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        return done == pid || (done < 0 && errno == ECHILD);
    });
    return running_.size();
}
