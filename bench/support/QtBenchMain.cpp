#include <QApplication>

#include "bench/support/BenchGoals.h"

// The main of the window benchmarks: a QApplication on Qt's offscreen platform for the run, then
// the program's goals.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunBenchmarksWithGoals(argc, argv);
}
