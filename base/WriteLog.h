#pragma once

#include <cstdint>

class LogStream;

// A 64-bit id as the "%llu" of a log line takes it (uint64_t is unsigned long here).
inline unsigned long long LogId(uint64_t id) {
    return static_cast<unsigned long long>(id);
}

// The shared log writer of the stores and the call layer. Writes "YYYY.MM.DD hh:mm:ss.mmm-> "
// and the formatted message as one line at trace level 3 to the process-wide log stream, then
// flushes. Does nothing when no stream is set or format is null; never throws. Any thread.
void WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The process-wide log stream: set once, by the first profile, to the application's stream;
// a later call while one is set changes nothing.
void InstallProcessLogStream(LogStream* stream);
LogStream* GetProcessLogStream();
// Forgets the stream when it is the given one (its owner calls this before deleting it).
void RemoveProcessLogStream(LogStream* stream);
