// One dialled number rewritten against a large routing table: every rule is matched on every
// call (nothing is cached), so the time grows with the table. The goal: 200 rules and a
// 20-digit number in under 1 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/support/BenchGoals.h"
#include "profile/DialRules.h"
#include "profile/RoutingConfig.h"

namespace {

// A table as an operator builds one: exact numbers, ranges, groups with exclusions, wildcards
// and a few starred catch-alls, none of which fits before the last ones are tried.
RoutingConfig LargeTable(int count) {
    static const char* const kShapes[] = {
        "00[1-9]*",  "0<1-9>?????????", "9*",     "<100-199,!150>",   "[2-8]??????",
        "<00-99>*#", "*%d*7",           "1?%d??", "<1-5,7,!3>*[0-9]", "+44*",
        "%d*",       "<10-15,20>9",
    };
    RoutingConfig routing;
    routing.routeEnable = 1;
    for (int i = 0; i < count; ++i) {
        char pattern[64];
        std::snprintf(pattern, sizeof pattern, kShapes[i % 12], 10 + i);
        routing.rules.push_back({pattern, i % 3, "p", "s", ""});
    }
    routing.rules.push_back({"*", 0, "9", "", "catch-all"});
    return routing;
}

void BM_ApplyLargeTable(benchmark::State& state) {
    const RoutingConfig routing = LargeTable(static_cast<int>(state.range(0)));
    const DialRules rules(routing);
    const std::string typed = "4420 7946 0000 1234 5678";
    for (auto _ : state) {
        std::string out;
        rules.Apply(typed, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ApplyLargeTable)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

const BenchGoals kGoals([](const FigureReporter& figures) {
    PrintGoal("a 20-digit number against 200 rules under 1 ms (processor time)",
              Milliseconds(figures.CpuSeconds("BM_ApplyLargeTable/200")), GoalBound::Under, 1.0,
              "%.3f ms");
});

}  // namespace
