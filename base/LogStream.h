#pragma once

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <sys/types.h>

// A log file with a size limit, written by a thread of its own. TRACE formats the line on the
// caller's thread and hands it to that thread's queue without ever waiting for the disk, so a
// slow or hung disk under the profile (a network home folder) never holds the window, the link
// or anything else that logs. The log's thread makes the file (and its folder), writes the lines
// in the order they were given, each line whole, and moves the file aside when it passes its size
// limit (".1", ".2", ... up to the number of kept files) to start a new one.
//
// The queue is bounded: a disk that takes lines slower than they come loses the newest ones
// rather than the memory or the caller's time, and the file says how many once the disk has
// caught up. Drain waits, bounded, until the lines given so far are written; the destructor does
// the same with its own bound and sends what the disk has not taken by then to the standard error
// stream, so that the end's last lines reach the file whenever the disk answers, and are not lost
// when it does not.
//
// A log that cannot be written (a full disk, a profile it cannot be made in) says so once on the
// standard error stream, with the file and the reason, and from then on every line the file does
// not take goes there instead, so the lines that tell of the trouble are not lost with it. A
// line the file took only part of is ended first once the file takes bytes again.
//
// Any thread may log and drain.
class LogStream {
public:
    // How long the destructor waits for the disk to take the lines still queued.
    static constexpr std::chrono::seconds kEndBound{5};
    // The queue holds at most this many bytes of lines not yet written.
    static constexpr size_t kQueueBytes = 4 << 20;

    // path, append to an existing file, echo to the standard error stream, size limit in bytes,
    // number of older files kept, line buffer size, flush after every line (every line goes to the
    // log's thread at once anyway).
    LogStream(const std::string& path, bool append = true, bool echo = false,
              uint64_t maxBytes = 2097152, unsigned keptFiles = 1, size_t lineBuffer = 2048,
              bool flushEveryLine = false);
    ~LogStream();
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    // Queues the line when level is at most the stream's trace level; never waits for the disk.
    void TRACE(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void VTRACE(int level, const char* format, va_list args);
    // Lines go to the log's thread as they are given: nothing waits to be flushed, and nothing
    // here waits for the disk.
    void Flush();
    // Waits until every line given before the call is written (or told on the standard error
    // stream), for at most bound; false when the disk has not taken them by then.
    bool Drain(std::chrono::milliseconds bound);
    // The process ends without waiting for the disk any longer: the lines still queued go to the
    // standard error stream, after a line that says why (the write under way stays the log
    // thread's). Any thread.
    void SendQueuedToStandardError();

    // Where the bytes of a line go: write(2) on the log file, unless a test puts in a stand-in (one
    // that takes a few bytes and then fails as a full disk does, or one that holds until the test
    // lets it go). Answers the bytes taken, or -1 with errno set. Called on the log's thread.
    using FileWriter = std::function<ssize_t(int fd, const char* data, size_t size)>;
    // Where the stream tells that its file cannot be written: the standard error stream, unless a
    // test listens. Called on the log's thread.
    using ErrorOutput = std::function<void(const std::string& text)>;
    // Both wait for a write under way.
    void SetFileWriter(FileWriter writer);
    void SetErrorOutput(ErrorOutput output);

    // How long the destructor waits for the disk: kEndBound, unless a test shortens it.
    void SetEndBound(std::chrono::milliseconds bound);

    void SetTraceLevel(int level);
    int TraceLevel() const;
    // Whether the log's thread has its file open (it opens it before the first line).
    bool IsOpen() const;
    const std::string& Path() const { return path_; }

private:
    struct Shared;

    std::string path_;
    size_t lineBuffer_;
    std::chrono::milliseconds endBound_ = kEndBound;
    // What the caller's side and the log's thread share; the thread keeps it alive should the
    // disk keep it past the destructor's bound.
    std::shared_ptr<Shared> shared_;
    // Last: it starts once everything it reads is made. Joined, unless the disk holds it past the
    // destructor's bound.
    std::thread thread_;
};
