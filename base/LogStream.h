#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

// A log file with a size limit. Each TRACE call is written whole under one lock, so lines from
// several threads never interleave. When the file passes its size limit it is moved aside
// (".1", ".2", ... up to the number of kept files) and a new one is started.
class LogStream {
public:
    // path, append to an existing file, echo to the standard error stream, size limit in bytes,
    // number of older files kept, line buffer size, flush after every line.
    LogStream(const std::string& path, bool append = true, bool echo = false,
              uint64_t maxBytes = 2097152, unsigned keptFiles = 1, size_t lineBuffer = 2048,
              bool flushEveryLine = false);
    ~LogStream();
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;

    // Writes when level is at most the stream's trace level.
    void TRACE(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void VTRACE(int level, const char* format, va_list args);
    void Flush();

    void SetTraceLevel(int level) { traceLevel_ = level; }
    int TraceLevel() const { return traceLevel_; }
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    void RotateLocked();

    std::string path_;
    bool echo_;
    uint64_t maxBytes_;
    unsigned keptFiles_;
    size_t lineBuffer_;
    bool flushEveryLine_;
    int traceLevel_ = 3;
    std::mutex mutex_;
    FILE* file_ = nullptr;
    uint64_t size_ = 0;
};
