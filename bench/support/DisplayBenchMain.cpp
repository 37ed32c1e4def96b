#include <QApplication>

#include "bench/support/BenchGoals.h"

// The main of the window benchmarks that measure what the operator sees: the windows are painted
// on the display when there is one (Xvfb's too), on Qt's offscreen platform when there is none;
// a platform named in QT_QPA_PLATFORM is kept. The goals of each program say which.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    }
    QApplication app(argc, argv);
    return RunBenchmarksWithGoals(argc, argv);
}
