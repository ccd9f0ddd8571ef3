#include "bench/BenchmarkLibrary.h"
#include "hotkeys/HotKeyManager.h"
#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/UndoManager.h"
#include "quick_picker/QuickPickerController.h"
#include "snippets_window/SettingsView.h"
#include "snippets_window/SnippetDetailServices.h"
#include "snippets_window/SnippetHistoryArea.h"
#include "snippets_window/SnippetTextEdit.h"
#include "snippets_window/SnippetsSidebar.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/PrivateDesktop.h"
#include "tests/support/ScreenshotThemes.h"
#include "tests/support/fakes/FakeAlertPresenter.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "tests/support/fakes/FakeWindowActivation.h"
#include "tests/support/fakes/ManualScheduler.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

// The Snippets window and the Quick Picker as real windows on a private Xvfb, each interaction timed from the
// keystroke until the widget that shows its result has been painted (and the window flushed to the server),
// at 1,000, 10,000 and 75,000 snippets.

namespace {

// Sees the paint events of the widgets a test names, from anywhere in the application.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<bool(QWidget*)> watched) : m_watched(std::move(watched)) {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Turns the event loop until a watched widget has been painted since the last call; stops the benchmark
    // when nothing is painted within ten seconds.
    void waitForPaint(benchmark::State& state) {
        QDeadlineTimer deadline(10000);
        while (!m_painted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!m_painted)
            state.SkipWithError("Nothing was painted.");
        m_painted = false;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType() &&
            m_watched(static_cast<QWidget*>(object)))
            m_painted = true;
        return false;
    }

private:
    std::function<bool(QWidget*)> m_watched;
    bool m_painted = false;
};

void settle(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window))
        std::fprintf(stderr, "bench_real_windows: the window was never shown.\n");
    QTest::qWait(200);
}

struct Library {
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    FileOperations files;
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), scheduler, board, files};

    explicit Library(int count) { store.setSnippets(benchmarkLibrary(count)); }
};

// The Snippets window's root view as the program builds it, with the real editor for the selection.
struct SnippetsWindow : Library {
    QSettings defaults{folder.filePath(QStringLiteral("Keyquill.conf")), QSettings::IniFormat};
    UndoManager undo;
    WindowRegistry windows;
    FakeAlertPresenter alerts;
    WindowRequests requests;
    FakeHotKeyBackend backend;
    FakePasteboard pasteboard;
    SnippetsWindowModel model{SnippetsWindowModel::Services{store, defaults, [](const QString&) {}, scheduler,
                                                            board, undo, alerts}};
    HotKeyManager hotKeys{backend, board, store, [] { return std::nullopt; }};
    SnippetDetailServices services{scheduler, windows, pasteboard, {}, {},
                                   {},        hotKeys, nullptr,    {}, [] { return false; }};
    SettingsView view{model, windows, requests,
                      [](QWidget* parent, std::function<void(int, int)>,
                         std::function<void(RecordingEndReason)>) { return new QWidget(parent); },
                      [this](const QUuid&) { return new SnippetHistoryArea(model, undo, services); }};

    explicit SnippetsWindow(int count) : Library(count) {
        view.resize(SettingsView::defaultFrame);
        view.show();
        view.activateWindow();
        settle(view);
    }

    QLineEdit* searchField() const {
        for (QLineEdit* candidate : view.sidebar()->findChildren<QLineEdit*>())
            if (candidate->accessibleName() == QStringLiteral("Search"))
                return candidate;
        return nullptr;
    }
};

// Types "number 1", then times "2" and Backspace in turn, each to the watched repaint.
void typeAndTakeBack(benchmark::State& state, QLineEdit& field, PaintWatch& watch) {
    QTest::keyClicks(&field, QStringLiteral("number 1"));
    watch.waitForPaint(state);
    bool typed = false;
    for (auto _ : state) {
        typed = !typed;
        QTest::keyClick(&field, typed ? Qt::Key_2 : Qt::Key_Backspace);
        watch.waitForPaint(state);
    }
}

void searchKeystroke(benchmark::State& state) {
    SnippetsWindow window(int(state.range(0)));
    QLineEdit* field = window.searchField();
    QListView* list = window.view.sidebar()->list();
    PaintWatch watch([&](QWidget* widget) { return widget == list->viewport(); });
    typeAndTakeBack(state, *field, watch);
    state.counters["rows"] = double(list->model()->rowCount());
}
BENCHMARK(searchKeystroke)->Arg(1000)->Arg(10000)->Arg(75000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the keystrokes that lengthen the search ("number 1" to "number 12"); the deletions go untimed.
void searchKeystrokeLengthening(benchmark::State& state) {
    SnippetsWindow window(int(state.range(0)));
    QLineEdit* field = window.searchField();
    QListView* list = window.view.sidebar()->list();
    PaintWatch watch([&](QWidget* widget) { return widget == list->viewport(); });
    QTest::keyClicks(field, QStringLiteral("number 1"));
    watch.waitForPaint(state);
    for (auto _ : state) {
        QTest::keyClick(field, Qt::Key_2);
        watch.waitForPaint(state);
        state.PauseTiming();
        QTest::keyClick(field, Qt::Key_Backspace);
        watch.waitForPaint(state);
        state.ResumeTiming();
    }
}
BENCHMARK(searchKeystrokeLengthening)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(75000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void rowSelection(benchmark::State& state) {
    SnippetsWindow window(int(state.range(0)));
    QListView* list = window.view.sidebar()->list();
    list->setFocus();
    PaintWatch watch(
        [](QWidget* widget) { return qobject_cast<SnippetTextEdit*>(widget->parentWidget()) != nullptr; });
    bool down = false;
    for (auto _ : state) {
        down = !down;
        QTest::keyClick(list, down ? Qt::Key_Down : Qt::Key_Up);
        watch.waitForPaint(state);
    }
}
BENCHMARK(rowSelection)->Arg(1000)->Arg(10000)->Arg(75000)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Picker : Library {
    FakeWindowActivation activation;
    QuickPickerController controller{store, board, activation, [](const Snippet&) {}, [](const QString&) {}};

    explicit Picker(int count) : Library(count) {
        controller.toggle();
        settle(controller.panel());
    }
};

// A keystroke once the search has begun: "number 1" and "number 12" in turn.
void quickPickerKeystroke(benchmark::State& state) {
    Picker picker(int(state.range(0)));
    QLineEdit& field = picker.controller.searchField();
    QWidget* rows = picker.controller.table().viewport();
    PaintWatch watch([&](QWidget* widget) { return widget == rows; });
    typeAndTakeBack(state, field, watch);
}
BENCHMARK(quickPickerKeystroke)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(75000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first keystroke after the panel opens, which starts the search: typed the given number of milliseconds
// after the panel opened (0, or about as soon as a person types).
void quickPickerFirstKeystroke(benchmark::State& state) {
    Picker picker(int(state.range(0)));
    QLineEdit& field = picker.controller.searchField();
    QWidget* rows = picker.controller.table().viewport();
    PaintWatch watch([&](QWidget* widget) { return widget == rows; });
    for (auto _ : state) {
        QTest::keyClick(&field, Qt::Key_R);
        watch.waitForPaint(state);
        state.PauseTiming();
        picker.controller.orderOut();
        picker.controller.toggle();
        if (!QTest::qWaitForWindowExposed(&picker.controller.panel()))
            state.SkipWithError("The panel was never shown.");
        QTest::qWait(int(state.range(1)));
        state.ResumeTiming();
    }
}
BENCHMARK(quickPickerFirstKeystroke)
    ->ArgsProduct({{1000, 10000, 75000}, {0, 250}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return PrivateDesktop("bench_real_windows").withSessionBus().withXServer().run(argc, argv, [&] {
        drawAsTheProgramDoes();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
