#pragma once

// How long the GUI thread went without serving its events while a benchmark ran: a precise 1 ms
// timer on the thread notes the time between two of its turns (a stretch the window did not
// respond, waits for the disk and other programs' turns included) and the thread's own
// processor time in it (the work itself). Every window benchmark that speaks of the GUI thread's
// longest stretch reads it here. GUI thread only.

#include <benchmark/benchmark.h>

#include <QTimer>
#include <chrono>
#include <string>

class GuiThreadProbe {
public:
    // A stretch over this is a stall the operator sees.
    static constexpr double kStallMs = 250;

    GuiThreadProbe();

    // Forgets what was noted and starts anew.
    void Start();
    // Ends the probe, the stretch still open counted.
    void Stop();

    // The longest stretch (wall time) and the thread's processor time in it.
    double LongestMs() const { return longestMs_; }
    double LongestCpuMs() const { return longestCpuMs_; }
    // The most processor time the thread spent in any one stretch: its longest piece of work,
    // whatever other programs took of the machine meanwhile.
    double MostCpuMs() const { return mostCpuMs_; }
    // Stretches over kStallMs.
    int Stalls() const { return stalls_; }

    // The figures as the run's counters: prefix + "longest_ms", "longest_cpu_ms", "most_cpu_ms"
    // and "stalls".
    void Report(benchmark::State& state, const std::string& prefix = std::string()) const;

private:
    using Clock = std::chrono::steady_clock;

    void Beat();

    QTimer timer_;
    Clock::time_point last_;
    double lastCpuMs_ = 0;
    double longestMs_ = 0;
    double longestCpuMs_ = 0;
    double mostCpuMs_ = 0;
    int stalls_ = 0;
};

// The GUI thread's processor time so far, in milliseconds.
double GuiThreadCpuMs();
