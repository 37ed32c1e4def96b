#include <benchmark/benchmark.h>
#include <QApplication>

// The main of the window benchmarks: a QApplication on Qt's offscreen platform for the run.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
