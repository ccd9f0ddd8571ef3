#include "bench/BenchmarkLibrary.h"
#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "quick_picker/QuickPickerController.h"
#include "tests/support/fakes/FakeWindowActivation.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Every fiftieth snippet is unnamed, so the picker shows the text's first line.
QList<Snippet> makeLibrary() {
    QList<Snippet> library = benchmarkLibrary();
    for (qsizetype i = 0; i < library.size(); i += 50)
        library[i].label.clear();
    return library;
}

struct Picker {
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    FileOperations files;
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), scheduler, board, files};
    FakeWindowActivation windows;
    QuickPickerController controller{store, board, windows, [](const Snippet&) {}, [](const QString&) {}};

    Picker() { store.setSnippets(makeLibrary()); }
};

// One keystroke in the search field: the whole library is filtered again and the table reset.
void filterKeystroke(benchmark::State& state, const char* query) {
    Picker picker;
    picker.controller.searchField().setText(QString::fromUtf8(query));
    for (auto _ : state) {
        picker.controller.reload(picker.store.snippets());
        benchmark::DoNotOptimize(picker.controller.rowCount());
    }
}
BENCHMARK_CAPTURE(filterKeystroke, matchesNothing, "zebra")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, matchesEveryText, "regards")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterKeystroke, accentedQuery, "zoë —")->Unit(benchmark::kMillisecond);
// Its first letter occurs hundreds of times in every text, yet nothing matches.
BENCHMARK_CAPTURE(filterKeystroke, commonFirstLetter, "e zebra")->Unit(benchmark::kMillisecond);

// The library changes under an open query (one snippet renamed): every other snippet keeps its search form.
void reloadAfterOneEdit(benchmark::State& state) {
    Picker picker;
    picker.controller.searchField().setText(QStringLiteral("regards"));
    QList<Snippet> edited = picker.store.snippets();
    edited[5000].label += QStringLiteral(" (edited)");
    const QList<Snippet> versions[2] = {picker.store.snippets(), edited};
    int turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        picker.controller.reload(versions[turn]);
        benchmark::DoNotOptimize(picker.controller.rowCount());
    }
}
BENCHMARK(reloadAfterOneEdit)->Unit(benchmark::kMillisecond);

// The first keystroke after the panel opens: the search forms of the whole library are made.
void firstKeystrokeAfterOpening(benchmark::State& state) {
    Picker picker;
    for (auto _ : state) {
        state.PauseTiming();
        picker.controller.toggle();
        state.ResumeTiming();
        picker.controller.searchField().setText(QStringLiteral("r"));
        benchmark::DoNotOptimize(picker.controller.rowCount());
        state.PauseTiming();
        picker.controller.toggle();
        state.ResumeTiming();
    }
}
BENCHMARK(firstKeystrokeAfterOpening)->Unit(benchmark::kMillisecond);

// Showing the panel (cleared, full list, first rows drawn) and hiding it again.
void showAndHide(benchmark::State& state) {
    Picker picker;
    for (auto _ : state) {
        picker.controller.toggle();
        picker.controller.table().viewport()->repaint();
        picker.controller.toggle();
    }
}
BENCHMARK(showAndHide)->Unit(benchmark::kMillisecond);

} // namespace
