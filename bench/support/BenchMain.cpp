#include "bench/support/BenchGoals.h"

// The main of the benchmark programs that print their goals after the runs.
int main(int argc, char** argv) {
    return RunBenchmarksWithGoals(argc, argv);
}
