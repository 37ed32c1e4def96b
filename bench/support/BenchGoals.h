#pragma once

// Every benchmark program with goals ends by setting each figure beside its goal, one line each
// with its verdict:
//
//   goal: 1,000-entry extension list written at least 2x as fast as by xmlrpc-c: 2.31x  met
//
// A figure the run did not produce (a filter left its benchmark out, the benchmark failed) is
// "not measured", never met. The programs register their goals with a BenchGoals object at
// namespace scope and use the main of halyx_bench_main (or the window benchmarks' main), which
// runs the benchmarks and then prints the goals.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The console reporter that also keeps each run's figures for the goals. With repetitions the
// median stands for the benchmark.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, counters in the run's line: as the library's own main prints.
    FigureReporter();

    void ReportRuns(const std::vector<Run>& runs) override;

    // Per iteration, in seconds. name is the function's name, then "/" and the arguments when the
    // benchmark has any ("BM_ApplyLargeTable/200").
    std::optional<double> RealSeconds(const std::string& name) const;
    std::optional<double> CpuSeconds(const std::string& name) const;
    // A user counter as the run reported it.
    std::optional<double> Counter(const std::string& name, const std::string& counter) const;

private:
    struct Figures {
        double realSeconds = 0;
        double cpuSeconds = 0;
        benchmark::UserCounters counters;
    };
    std::map<std::string, Figures> figures_;
};

// How a figure must stand to its limit.
enum class GoalBound { Under, AtMost, AtLeast };

// Prints "goal: <goal>: <figure>  met" (or "NOT met", or "not measured" without a figure); the
// figure is printed with format ("%.2fx", "%.1f ms"). True when met.
bool PrintGoal(const std::string& goal, std::optional<double> figure, GoalBound bound, double limit,
               const char* format);

// Milliseconds from seconds, for the goals counted in them.
std::optional<double> Milliseconds(std::optional<double> seconds);

// A's figure over B's; empty when either is missing or B is 0.
std::optional<double> Ratio(std::optional<double> a, std::optional<double> b);

// The goals of a program: printed by RunBenchmarksWithGoals after the runs.
using GoalPrinter = std::function<void(const FigureReporter&)>;
class BenchGoals {
public:
    explicit BenchGoals(GoalPrinter printer);
};

// Runs the benchmarks the command line selects with a FigureReporter, then prints the registered
// goals. The exit status is 1 for unrecognised arguments, else 0 (a goal not met is a figure, not
// a failure of the program).
int RunBenchmarksWithGoals(int argc, char** argv);
