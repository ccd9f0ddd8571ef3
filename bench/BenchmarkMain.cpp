#include <QCoreApplication>
#include <benchmark/benchmark.h>

// The stores use Qt's event loop and worker threads, which want an application object.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
