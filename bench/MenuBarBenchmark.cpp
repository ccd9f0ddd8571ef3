#include "app/MenuBarView.h"
#include "bench/BenchmarkLibrary.h"
#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/AppUpdater.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/TestSnippetsWindow.h"
#include "tests/support/fakes/ManualScheduler.h"
#include "window_requests/WindowRequests.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct TrayMenu {
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    FileOperations files;
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), scheduler, board, files};
    TestSnippetsWindow snippetsWindow{store, scheduler, board,
                                      folder.filePath(QStringLiteral("defaults.ini"))};
    SnippetsWindowModel& model = snippetsWindow.model;
    AppUpdater updater{nullptr};
    WindowRequests requests;
    MenuBarView view{store, board, model, updater, requests};

    TrayMenu() { store.setSnippets(benchmarkLibrary()); }
};

// The first build of the menu with its rows, as when it opens after they were let go.
void firstBuild(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto menu = std::make_unique<TrayMenu>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(menu->view.content().actions().size());
        state.PauseTiming();
        menu.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(firstBuild)->Unit(benchmark::kMillisecond);

// One keystroke in a snippet's name: the menu follows the library.
void afterOneRename(benchmark::State& state) {
    TrayMenu menu;
    benchmark::DoNotOptimize(menu.view.content().actions().size());
    QList<Snippet> edited = menu.store.snippets();
    edited[5000].label += QStringLiteral(" (edited)");
    const QList<Snippet> versions[2] = {menu.store.snippets(), edited};
    int turn = 0;
    for (auto _ : state) {
        // The store's own bookkeeping is not the menu's. The items the last rebuild let go are deleted here,
        // as the event loop would between two keystrokes.
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        turn ^= 1;
        menu.store.setSnippets(versions[turn]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(menu.view.content().actions().size());
    }
}
BENCHMARK(afterOneRename)->Unit(benchmark::kMillisecond);

} // namespace
