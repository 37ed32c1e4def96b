#include "base/LogStream.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <vector>

LogStream::LogStream(const std::string& path, bool append, bool echo, uint64_t maxBytes,
                     unsigned keptFiles, size_t lineBuffer, bool flushEveryLine)
    : path_(path),
      echo_(echo),
      maxBytes_(maxBytes),
      keptFiles_(keptFiles),
      lineBuffer_(lineBuffer < 256 ? 256 : lineBuffer),
      flushEveryLine_(flushEveryLine) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
    }
    file_ = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (file_ != nullptr) {
        ::chmod(path.c_str(), 0600);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            size_ = static_cast<uint64_t>(st.st_size);
        }
    }
}

LogStream::~LogStream() {
    if (file_ != nullptr) {
        std::fclose(file_);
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
    if (file_ == nullptr) {
        return;
    }
    if (maxBytes_ != 0 && size_ + static_cast<uint64_t>(needed) > maxBytes_) {
        RotateLocked();
        if (file_ == nullptr) {
            return;
        }
    }
    size_ += std::fwrite(buffer.data(), 1, static_cast<size_t>(needed), file_);
    if (flushEveryLine_) {
        std::fflush(file_);
    }
}

void LogStream::Flush() {
    std::lock_guard lock(mutex_);
    if (file_ != nullptr) {
        std::fflush(file_);
    }
}

void LogStream::RotateLocked() {
    std::fclose(file_);
    file_ = nullptr;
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
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ != nullptr) {
        ::chmod(path_.c_str(), 0600);
    }
    size_ = 0;
}
