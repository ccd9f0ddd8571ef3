/*
 * Times three things a user waits for in the Snippets window: opening it, typing in its search
 * field, and switching between list and table. A fixture fills a store in a temporary folder and
 * builds one model over it, and views are then made from that model. The search and switch
 * benchmarks keep one shown view and change the model's list state, then force a paint so that the
 * measured time includes drawing. Opening makes a new view on each pass over the same model.
 */
#include "bench/BenchmarkLibrary.h"
#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/UndoManager.h"
#include "snippets_window/SettingsView.h"
#include "snippets_window/SnippetsSidebar.h"
#include "snippets_window/SnippetsTablePane.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/fakes/FakeAlertPresenter.h"
#include "tests/support/fakes/ManualScheduler.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The Snippets window's model over the 10,000-snippet library; the window is built by each benchmark.
struct SnippetsWindow {
    // Declared first and so destroyed last: the store and settings below keep their files in this
    // folder.
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    FileOperations files;
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), scheduler, board, files};
    QSettings defaults{folder.filePath(QStringLiteral("Keyquill.conf")), QSettings::IniFormat};
    UndoManager undo;
    WindowRegistry windows;
    FakeAlertPresenter alerts;
    WindowRequests requests;
    // Held by pointer so that it can be built after the store is filled; as the last member it is
    // destroyed before the services it was given.
    std::unique_ptr<SnippetsWindowModel> model;

    SnippetsWindow() {
        store.setSnippets(benchmarkLibrary());
        model = std::make_unique<SnippetsWindowModel>(SnippetsWindowModel::Services{
            .store = store,
            .defaults = defaults,
            .announce = [](const QString&) {},
            .scheduler = scheduler,
            .statusCenter = board,
            .undoManager = undo,
            .alerts = alerts,
        });
    }

    // The view is built on this fixture's model, windows and requests, so the caller must destroy
    // it before the fixture. The benchmarks do so by declaring the view after the window.
    std::unique_ptr<SettingsView> makeView() {
        auto view = std::make_unique<SettingsView>(
            *model, windows, requests,
            [](QWidget* parent, std::function<void(int, int)>, std::function<void(RecordingEndReason)>) {
                // A bare widget stands in for the recorder, and both callbacks are dropped; the
                // parent owns it.
                return new QWidget(parent);
            },
            SettingsView::EditorFactory());
        view->resize(SettingsView::minimumFrame);
        return view;
    }
};

void paint(QWidget* widget) {
    // repaint() draws at once instead of queuing an update, but does nothing on a hidden widget,
    // so show() has to come first. The event loop then handles what is still pending.
    widget->repaint();
    QCoreApplication::processEvents();
}

// Opening the window: the root view built, shown and painted once.
void openWindow(benchmark::State& state) {
    SnippetsWindow window;
    for (auto _ : state) {
        std::unique_ptr<SettingsView> view = window.makeView();
        view->show();
        paint(view.get());
        // Tearing the view down is kept out of the measured time.
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(openWindow)->Unit(benchmark::kMillisecond);

// One keystroke in the search field until the list is painted again.
void searchKeystroke(benchmark::State& state) {
    SnippetsWindow window;
    std::unique_ptr<SettingsView> view = window.makeView();
    view->show();
    paint(view.get());
    const QString queries[2] = {QStringLiteral("re"), QStringLiteral("reg")};
    int turn = 0;
    for (auto _ : state) {
        // Flips between 1 and 0, so the passes search "reg", "re", "reg" and so on, and no pass
        // repeats the text before it.
        turn ^= 1;
        window.model->list().setSearchText(queries[turn]);
        // An item view draws its rows on its viewport, so that is the widget to repaint.
        paint(view->sidebar()->list()->viewport());
    }
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

// Switching between list and table, each painted.
void switchListAndTable(benchmark::State& state) {
    SnippetsWindow window;
    std::unique_ptr<SettingsView> view = window.makeView();
    view->show();
    paint(view.get());
    bool table = false;
    for (auto _ : state) {
        // Flipped before use: the first pass asks for the table, the second for the list, making
        // each later pass a real switch.
        table = !table;
        window.model->list().setViewMode(table ? SnippetListState::ViewMode::table
                                               : SnippetListState::ViewMode::list);
        paint(view.get());
    }
}
BENCHMARK(switchListAndTable)->Unit(benchmark::kMillisecond);

} // namespace
