/*
 * Benchmark runs flow through FigureReporter, which prints them as the console reporter does and
 * keeps each name's real time, CPU time and counters. Goal printers, registered before main by
 * BenchGoals objects, are called with that reporter once every selected benchmark has run.
 * PrintGoal compares one figure with its limit. Milliseconds and Ratio turn the kept figures into
 * the quantities the goals state, and an absent figure passes through them as empty.
 */
#include "bench/support/BenchGoals.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace {

// A function-local static, so BenchGoals objects at namespace scope in other translation units can
// push into it before main, whatever the order of static initialisation.
std::vector<GoalPrinter>& Printers() {
    static std::vector<GoalPrinter> printers;
    return printers;
}

std::string FigureName(const benchmark::BenchmarkName& name) {
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

}  // namespace

FigureReporter::FigureReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Color : OO_None) {}

void FigureReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) {
            continue;
        }
        // Keeps iteration runs and the median aggregate only; mean, standard deviation and the
        // other aggregates are skipped. The last kept run of a name overwrites any earlier one.
        if (run.run_type != Run::RT_Iteration && run.aggregate_name != "median") {
            continue;
        }
        // The multiplier is units per second, so dividing by it gives seconds: 1500 ns with a
        // multiplier of 1e9 becomes 1.5e-6 s.
        const double perSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
        Figures& figures = figures_[FigureName(run.run_name)];
        figures.realSeconds = run.GetAdjustedRealTime() / perSecond;
        figures.cpuSeconds = run.GetAdjustedCPUTime() / perSecond;
        figures.counters = run.counters;
    }
}

std::optional<double> FigureReporter::RealSeconds(const std::string& name) const {
    auto found = figures_.find(name);
    return found == figures_.end() ? std::nullopt : std::optional(found->second.realSeconds);
}

std::optional<double> FigureReporter::CpuSeconds(const std::string& name) const {
    auto found = figures_.find(name);
    return found == figures_.end() ? std::nullopt : std::optional(found->second.cpuSeconds);
}

std::optional<double> FigureReporter::Counter(const std::string& name,
                                              const std::string& counter) const {
    auto found = figures_.find(name);
    if (found == figures_.end()) {
        return std::nullopt;
    }
    auto value = found->second.counters.find(counter);
    if (value == found->second.counters.end()) {
        return std::nullopt;
    }
    return value->second.value;
}

bool PrintGoal(const std::string& goal, std::optional<double> figure, GoalBound bound, double limit,
               const char* format) {
    if (!figure) {
        std::printf("goal: %s: not measured\n", goal.c_str());
        return false;
    }
    bool met = false;
    switch (bound) {
        case GoalBound::Under:
            met = *figure < limit;
            break;
        case GoalBound::AtMost:
            met = *figure <= limit;
            break;
        case GoalBound::AtLeast:
            met = *figure >= limit;
            break;
    }
    // snprintf cuts a formatted figure longer than 63 characters.
    char shown[64];
    std::snprintf(shown, sizeof shown, format, *figure);
    std::printf("goal: %s: %s  %s\n", goal.c_str(), shown, met ? "met" : "NOT met");
    return met;
}

std::optional<double> Milliseconds(std::optional<double> seconds) {
    if (!seconds) {
        return std::nullopt;
    }
    return *seconds * 1e3;
}

std::optional<double> Ratio(std::optional<double> a, std::optional<double> b) {
    // A zero divisor gives empty rather than infinity, so the goal reads as not measured.
    if (!a || !b || *b == 0) {
        return std::nullopt;
    }
    return *a / *b;
}

BenchGoals::BenchGoals(GoalPrinter printer) {
    Printers().push_back(std::move(printer));
}

int RunBenchmarksWithGoals(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::fflush(stdout);
    if (!Printers().empty()) {
        std::printf("\n");
    }
    for (const GoalPrinter& printer : Printers()) {
        printer(reporter);
    }
    std::fflush(stdout);
    return 0;
}
