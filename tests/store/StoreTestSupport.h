#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "base/LogStream.h"
#include "store/WriteLog.h"
#include "support/CapturedLog.h"
#include "support/TempDir.h"

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How a child process ended that a test kills at a point of its choosing, as a crash there would.
enum class ChildEnd { Finished, Killed, Failed };

// Runs work in a forked child. work returns true when it ran to its end as it should; a child
// that hangs is ended by an alarm and counts as failed.
inline ChildEnd RunInChild(const std::function<bool()>& work) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        return ChildEnd::Failed;
    }
    if (pid == 0) {
        ::alarm(60);
        bool ok = false;
        try {
            ok = work();
        } catch (...) {
            ok = false;
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return ChildEnd::Failed;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        return ChildEnd::Killed;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

// The crash: no destructor, no flush, no clean-up of any kind.
inline void KillThisProcess() {
    ::kill(::getpid(), SIGKILL);
}
