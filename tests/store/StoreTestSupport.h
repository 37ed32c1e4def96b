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
#include "store/SQLiteDatabase.h"
#include "store/WriteLog.h"
#include "support/CapturedLog.h"
#include "support/SlowDisk.h"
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

// Who makes a write: the console (its stores' file layer, which marks its journals) or another
// program (SQLite's own file layer, under the test's slow disk).
enum class Writer { Console, OtherProgram };

// A write cut short as a crash in the middle of its commit leaves it: sql runs in a child that
// dies at the sync-th sync of the files in the store's folder. With SQLite's full syncs of a
// rollback journal, 2 dies as the journal's header is synced (the journal is hot, the file not
// touched yet) and 3 as the file's pages are (half of them in the file). True when the child
// died there and left a hot journal.
inline bool CutShort(const std::string& path, const std::string& sql, int sync, Writer writer) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const ChildEnd end = RunInChild([&] {
        SlowDisk disk(folder);
        int syncs = 0;
        disk.OnSync([&syncs, sync] {
            if (++syncs == sync) {
                KillThisProcess();
            }
        });
        SQLiteDatabase db(path, SQLiteDatabase::kDefaultFlags,
                          writer == Writer::Console ? nullptr : "halyx-slow-disk");
        db.Execute(sql);
        return true;
    });
    std::ifstream journal(path + "-journal", std::ios::binary);
    return end == ChildEnd::Killed && journal && journal.get() > 0;
}
