/*
 * Formats each trace line into a fixed buffer and hands it to the sink, if one is set; a longer
 * line is cut at 511 characters.
 */
#include "link/LinkTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<LinkTraceSink> traceSink{nullptr};

}  // namespace

void SetLinkTraceSink(LinkTraceSink sink) {
    traceSink.store(sink);
}

void LinkTrace(const char* format, ...) {
    const LinkTraceSink sink = traceSink.load();
    if (sink == nullptr) {
        return;
    }
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sink(line);
}
