#include "base/WriteLog.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/LogStream.h"

namespace {

std::atomic<LogStream*> gProcessLog{nullptr};

}  // namespace

void InstallProcessLogStream(LogStream* stream) {
    LogStream* expected = nullptr;
    gProcessLog.compare_exchange_strong(expected, stream);
}

LogStream* GetProcessLogStream() {
    return gProcessLog.load();
}

void RemoveProcessLogStream(LogStream* stream) {
    LogStream* expected = stream;
    gProcessLog.compare_exchange_strong(expected, nullptr);
}

void WriteLog(const char* format, ...) {
    LogStream* log = gProcessLog.load();
    if (log == nullptr || format == nullptr) {
        return;
    }
    try {
        auto now = std::chrono::system_clock::now();
        std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
            1000;
        std::tm local{};
        localtime_r(&seconds, &local);

        va_list args;
        va_start(args, format);
        va_list copy;
        va_copy(copy, args);
        int needed = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::vector<char> message(needed > 0 ? static_cast<size_t>(needed) + 1 : 1, '\0');
        if (needed > 0) {
            std::vsnprintf(message.data(), message.size(), format, args);
        }
        va_end(args);
        // Many messages carry no line end of their own; every entry still takes one line.
        const bool ended = needed > 0 && message[static_cast<size_t>(needed) - 1] == '\n';

        // Prefix and message go out in one write, so lines of two threads never mix.
        log->TRACE(3, "%4u.%02u.%02u %02u:%02u:%02u.%03lu-> %s%s",
                   static_cast<unsigned>(local.tm_year + 1900),
                   static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
                   static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
                   static_cast<unsigned>(local.tm_sec), static_cast<unsigned long>(millis),
                   message.data(), ended ? "" : "\n");
        log->Flush();
    } catch (...) {
        // A log line is never worth a failure of the caller.
    }
}
