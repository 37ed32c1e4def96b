/*
 * Measures how long the GUI thread goes between turns of its event loop: a precise 1 ms timer
 * calls Beat, which closes the stretch since the last beat and notes its wall and processor time.
 * Start resets the figures, and Stop adds the stretch still open.
 */
#include "bench/support/GuiThreadProbe.h"

#include <time.h>

#include <algorithm>

double GuiThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

GuiThreadProbe::GuiThreadProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Beat(); });
}

void GuiThreadProbe::Start() {
    longestMs_ = 0;
    longestCpuMs_ = 0;
    mostCpuMs_ = 0;
    stalls_ = 0;
    last_ = Clock::now();
    lastCpuMs_ = GuiThreadCpuMs();
    timer_.start();
}

void GuiThreadProbe::Stop() {
    timer_.stop();
    Beat();
}

void GuiThreadProbe::Beat() {
    const Clock::time_point now = Clock::now();
    const double cpu = GuiThreadCpuMs();
    const double stretch = std::chrono::duration<double, std::milli>(now - last_).count();
    if (stretch > longestMs_) {
        longestMs_ = stretch;
        longestCpuMs_ = cpu - lastCpuMs_;
    }
    mostCpuMs_ = std::max(mostCpuMs_, cpu - lastCpuMs_);
    // For example, beats 300 ms apart with 40 ms of thread processor time between them make
    // longestMs_ 300 and longestCpuMs_ 40, and since 300 is over kStallMs, they count one stall.
    if (stretch > kStallMs) {
        ++stalls_;
    }
    last_ = now;
    lastCpuMs_ = cpu;
}

void GuiThreadProbe::Report(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + "longest_ms"] = longestMs_;
    state.counters[prefix + "longest_cpu_ms"] = longestCpuMs_;
    state.counters[prefix + "most_cpu_ms"] = mostCpuMs_;
    state.counters[prefix + "stalls"] = stalls_;
}
