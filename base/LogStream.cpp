#include "base/LogStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

LogStream::LogStream(const std::string& path, bool append, bool echo, uint64_t maxBytes,
                     unsigned keptFiles, size_t lineBuffer, bool flushEveryLine)
    : path_(path),
      echo_(echo),
      maxBytes_(maxBytes),
      keptFiles_(keptFiles),
      lineBuffer_(lineBuffer < 256 ? 256 : lineBuffer),
      flushEveryLine_(flushEveryLine),
      writer_([](int fd, const char* data, size_t size) { return ::write(fd, data, size); }),
      errorOutput_(
          [](const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
    }
    OpenLocked(append);
}

LogStream::~LogStream() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void LogStream::SetFileWriter(FileWriter writer) {
    std::lock_guard lock(mutex_);
    writer_ = std::move(writer);
}

void LogStream::SetErrorOutput(ErrorOutput output) {
    std::lock_guard lock(mutex_);
    errorOutput_ = std::move(output);
}

void LogStream::OpenLocked(bool append) {
    fd_ =
        ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0600);
    size_ = 0;
    lastError_ = fd_ < 0 ? errno : 0;
    if (fd_ >= 0) {
        ::fchmod(fd_, 0600);
        struct stat st {};
        if (::fstat(fd_, &st) == 0) {
            size_ = static_cast<uint64_t>(st.st_size);
        }
    }
}

void LogStream::TRACE(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VTRACE(level, format, args);
    va_end(args);
}

void LogStream::VTRACE(int level, const char* format, va_list args) {
    if (format == nullptr || level > traceLevel_) {
        return;
    }
    std::vector<char> buffer(lineBuffer_);
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (needed < 0) {
        return;
    }
    if (static_cast<size_t>(needed) >= buffer.size()) {
        buffer.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
    }
    std::lock_guard lock(mutex_);
    if (echo_) {
        std::fwrite(buffer.data(), 1, static_cast<size_t>(needed), stderr);
    }
    const size_t size = static_cast<size_t>(needed);
    if (fd_ >= 0 && maxBytes_ != 0 && size_ + size > maxBytes_) {
        RotateLocked();
    }
    if (!WriteLineLocked(buffer.data(), size)) {
        DivertLocked(buffer.data(), size);
    }
}

bool LogStream::WriteLineLocked(const char* data, size_t size) {
    if (fd_ < 0) {
        return false;
    }
    if (!cutTail_.empty()) {
        cutTail_.erase(0, WriteAllLocked(cutTail_.data(), cutTail_.size()));
        if (!cutTail_.empty()) {
            return false;
        }
    }
    const size_t written = WriteAllLocked(data, size);
    if (written == size) {
        return true;
    }
    if (written > 0) {
        cutTail_.assign(data + written, size - written);
    }
    return false;
}

size_t LogStream::WriteAllLocked(const char* data, size_t size) {
    size_t written = 0;
    while (written < size) {
        const ssize_t n = writer_(fd_, data + written, size - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            size_ += static_cast<uint64_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write that takes nothing without an error is a full disk as well.
            lastError_ = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    return written;
}

void LogStream::DivertLocked(const char* data, size_t size) {
    if (!errorOutput_) {
        return;
    }
    if (!toldFailure_) {
        toldFailure_ = true;
        errorOutput_("The log file " + path_ + " cannot be " + (fd_ < 0 ? "opened" : "written") +
                     ": " + std::strerror(lastError_) + "; its lines go to standard error.\n");
    }
    // An echoing stream has put the line there already.
    if (!echo_) {
        errorOutput_(std::string(data, size));
    }
}

void LogStream::Flush() {}

void LogStream::RotateLocked() {
    ::close(fd_);
    fd_ = -1;
    // A line cut in the old file stays cut there; the new file starts with whole lines.
    cutTail_.clear();
    std::error_code ec;
    if (keptFiles_ == 0) {
        std::filesystem::remove(path_, ec);
    } else {
        for (unsigned i = keptFiles_; i > 1; --i) {
            std::filesystem::rename(path_ + "." + std::to_string(i - 1),
                                    path_ + "." + std::to_string(i), ec);
        }
        std::filesystem::rename(path_, path_ + ".1", ec);
    }
    OpenLocked(false);
}
