#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include <sys/types.h>

// A log file with a size limit. Each TRACE call is written whole under one lock, so lines from
// several threads never interleave, and straight to the file (nothing waits in a buffer of the
// process). When the file passes its size limit it is moved aside (".1", ".2", ... up to the
// number of kept files) and a new one is started.
//
// A log that cannot be written (a full disk, a profile it cannot be made in) says so once on the
// standard error stream, with the file and the reason, and from then on every line the file does
// not take goes there instead, so the lines that tell of the trouble are not lost with it. A
// line the file took only part of is ended first once the file takes bytes again.
class LogStream {
public:
    // path, append to an existing file, echo to the standard error stream, size limit in bytes,
    // number of older files kept, line buffer size, flush after every line (every line is
    // written through at once anyway).
    LogStream(const std::string& path, bool append = true, bool echo = false,
              uint64_t maxBytes = 2097152, unsigned keptFiles = 1, size_t lineBuffer = 2048,
              bool flushEveryLine = false);
    ~LogStream();
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    // Writes when level is at most the stream's trace level.
    void TRACE(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void VTRACE(int level, const char* format, va_list args);
    // Lines are written through at once; nothing waits to be flushed.
    void Flush();

    // Where the bytes of a line go: write(2) on the log file, unless a test puts in a stand-in (one
    // that takes a few bytes and then fails as a full disk does). Answers the bytes taken, or -1
    // with errno set.
    using FileWriter = std::function<ssize_t(int fd, const char* data, size_t size)>;
    // Where the stream tells that its file cannot be written: the standard error stream, unless a
    // test listens.
    using ErrorOutput = std::function<void(const std::string& text)>;
    void SetFileWriter(FileWriter writer);
    void SetErrorOutput(ErrorOutput output);

    void SetTraceLevel(int level) { traceLevel_ = level; }
    int TraceLevel() const { return traceLevel_; }
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

private:
    void RotateLocked();
    void OpenLocked(bool append);
    // The line into the file, after the rest of a line the file cut before; false when the file
    // did not take all of it.
    bool WriteLineLocked(const char* data, size_t size);
    // As much of data as the file takes, going on after short counts and interruptions.
    size_t WriteAllLocked(const char* data, size_t size);
    // The line that the file did not take goes to the error output, after the notice (once).
    void DivertLocked(const char* data, size_t size);

    std::string path_;
    bool echo_;
    uint64_t maxBytes_;
    unsigned keptFiles_;
    size_t lineBuffer_;
    bool flushEveryLine_;
    int traceLevel_ = 3;
    std::mutex mutex_;
    int fd_ = -1;
    int lastError_ = 0;    // errno of the last failed open or write
    std::string cutTail_;  // the rest of a line the file took only part of
    bool toldFailure_ = false;
    FileWriter writer_;
    ErrorOutput errorOutput_;
    uint64_t size_ = 0;
};
