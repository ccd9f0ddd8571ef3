#include "bench/BenchmarkLibrary.h"
#include "info_windows/StatisticsView.h"
#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/UsageStore.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr double day = 86400.0;

// The 10,000-snippet library with a year of usage: every snippet pasted on a dozen days spread over the
// last year, a tenth of them also today.
struct Library {
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    FileOperations files;
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), scheduler, board, files};

    Library() {
        store.setSnippets(benchmarkLibrary());
        UsageStore& usage = store.usage();
        const double now = scheduler.now();
        qsizetype index = 0;
        for (const Snippet& snippet : store.snippets()) {
            for (int use = 0; use < 12; ++use)
                usage.recordUse(snippet.id, snippet.label, now - double((index * 7 + use * 31) % 365) * day);
            if (index % 10 == 0)
                usage.recordUse(snippet.id, snippet.label, now - 60);
            ++index;
        }
    }
};

Library& library() {
    static Library made;
    return made;
}

// The pane is built and shown: usage reconciled, rows built twice, filtered, sorted and laid out.
void openStatistics(benchmark::State& state) {
    Library& fixture = library();
    for (auto _ : state) {
        StatisticsView view(fixture.store, fixture.store.usage(), fixture.scheduler);
        view.resize(800, 600);
        view.show();
        benchmark::DoNotOptimize(view.visibleRows().size());
    }
}
BENCHMARK(openStatistics)->Unit(benchmark::kMillisecond);

// One keystroke in the search field: every row searched again, the kept ones sorted and the table reset.
void searchKeystroke(benchmark::State& state) {
    Library& fixture = library();
    StatisticsView view(fixture.store, fixture.store.usage(), fixture.scheduler);
    const QString queries[2] = {QStringLiteral("zoë"), QStringLiteral("zo")};
    int turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        view.setSearch(queries[turn]);
        benchmark::DoNotOptimize(view.visibleRows().size());
    }
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

// The minute's refresh within one day, where the day-based counts cannot have changed.
void minuteRefresh(benchmark::State& state) {
    Library& fixture = library();
    StatisticsView view(fixture.store, fixture.store.usage(), fixture.scheduler);
    for (auto _ : state) {
        fixture.scheduler.advance(StatisticsView::refreshInterval);
        benchmark::DoNotOptimize(view.tiles().size());
    }
}
BENCHMARK(minuteRefresh)->Unit(benchmark::kMillisecond);

// The minute's refresh when the day has changed: the day-based counts of every row and tile again. The
// days alternate and the prune is left out, so every turn counts the same usage.
void minuteRefreshOnNewDay(benchmark::State& state) {
    Library& fixture = library();
    const double today = fixture.scheduler.now();
    StatisticsView view(fixture.store, fixture.store.usage(), fixture.scheduler);
    view.pruneUsage = [] {};
    int turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        fixture.scheduler.setWallTime(today + turn * day);
        fixture.scheduler.advance(StatisticsView::refreshInterval);
        benchmark::DoNotOptimize(view.tiles().size());
    }
    fixture.scheduler.setWallTime(today);
}
BENCHMARK(minuteRefreshOnNewDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
