#pragma once

#include <sys/types.h>
#include <mutex>
#include <string>
#include <vector>

// Opens a file with the desktop's preferred application (in place of the shell's "open" verb):
// the opener program gets the path as its one argument, through an argument vector and never
// through a shell, so no character of a path can become a command. Safe from any thread.
class FileOpener {
public:
    // The opener program, found on PATH when it has no slash; tests hand in a stand-in.
    explicit FileOpener(std::string program = "xdg-open");
    // Collects openers that have ended; one still running is left to finish on its own.
    ~FileOpener();
    FileOpener(const FileOpener&) = delete;
    FileOpener& operator=(const FileOpener&) = delete;

    // True when the opener was started. The opener runs on without being waited for (it may
    // keep the viewer in the foreground); openers that have ended are collected by later calls.
    bool Open(const std::string& path);

    // The system error code of the last failed Open (an errno value), 0 after a success.
    int LastError() const;

    // Collects openers that have ended, without waiting; returns how many are still running.
    size_t CollectEnded();

private:
    const std::string program_;
    mutable std::mutex mutex_;
    std::vector<pid_t> running_;
    int lastError_ = 0;
};
