/*
 * Measures two costly parts of the Snippets window's detail side: typing into a very long text and
 * comparing two long versions. The typing benchmark builds a whole store, model and history area
 * and sends key events straight to the editor. The comparison needs none of that and feeds a fresh
 * view in each iteration. Both use real widgets, so main creates the application object on the
 * offscreen platform before any benchmark runs.
 */
#include "bench/BenchmarkLibrary.h"
#include "hotkeys/HotKeyManager.h"
#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/UndoManager.h"
#include "snippets_window/SnippetDetail.h"
#include "snippets_window/SnippetHistoryArea.h"
#include "snippets_window/SnippetTextEdit.h"
#include "snippets_window/VersionCompareView.h"
#include "tests/support/fakes/FakeAlertPresenter.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "tests/support/fakes/ManualScheduler.h"
#include "window_requests/WindowRegistry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The Snippets window's detail side over 10,000 snippets, the selected one holding 100,000 characters.
struct Detail {
    // Members are built in this order and destroyed in reverse, and later ones take earlier ones
    // as arguments. Keep the folder first, and the area last so that it goes before the model,
    // undo manager and services it was given.
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    FileOperations files;
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), scheduler, board, files};
    QSettings defaults{folder.filePath(QStringLiteral("Keyquill.conf")), QSettings::IniFormat};
    UndoManager undoManager;
    FakeAlertPresenter alerts;
    SnippetsWindowModel model{SnippetsWindowModel::Services{store, defaults, [](const QString&) {}, scheduler,
                                                            board, undoManager, alerts}};
    FakeHotKeyBackend backend;
    HotKeyManager hotKeys{backend, board, store, [] { return std::nullopt; }};
    FakePasteboard pasteboard;
    WindowRegistry windows;
    SnippetDetailServices services{scheduler, windows, pasteboard, {}, {},
                                   {},        hotKeys, nullptr,    {}, [] { return false; }};
    std::unique_ptr<SnippetHistoryArea> area;

    Detail() {
        QList<Snippet> library = benchmarkLibrary();
        QString longText;
        // Whole lines are added until the text is long enough, and the cut below makes it exactly
        // 100,000 characters. The number in each line is the length so far, not a line count: the
        // first line says 0, the second 53.
        while (longText.size() < 100000)
            longText += QStringLiteral("The quick brown fox jumps over the lazy dog, line %1.\n")
                            .arg(longText.size());
        library[5000].text = longText.left(100000);
        store.setSnippets(library);
        model.list().setSelectedID(library[5000].id);
        area = std::make_unique<SnippetHistoryArea>(model, undoManager, services);
        area->resize(1000, 700);
        area->show();
        // Handles the events that showing the area has queued, so that they do not fall into the
        // first measurement.
        QApplication::processEvents();
    }
};

// One typed character at the end of the text: the editor, the draft, its undo step and the save scheduling.
void keystrokeIntoLongText(benchmark::State& state) {
    Detail detail;
    SnippetTextEdit& editor = detail.area->detail()->textEditor();
    editor.moveCursor(QTextCursor::End);
    for (auto _ : state) {
        // sendEvent delivers the key press directly and returns once it is handled. The loop never
        // turns the event queue, so work the edit posts for later, such as a queued repaint, is
        // not in the figure.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &press);
    }
}
BENCHMARK(keystrokeIntoLongText)->Unit(benchmark::kMillisecond);

// Two versions of 5,000 lines, every tenth line changed by a word: the comparison built and painted once.
void compareLongVersions(benchmark::State& state) {
    VersionCompareView::Inputs inputs;
    QString older;
    QString newer;
    for (int line = 0; line < 5000; ++line) {
        const QString text =
            QStringLiteral("Line %1 of the agreement, with its usual terms and words.\n").arg(line);
        older += text;
        newer +=
            line % 10 == 0 ? QString(text).replace(QStringLiteral("usual"), QStringLiteral("new")) : text;
    }
    inputs.version.number = 1;
    inputs.version.text = older;
    inputs.history = {inputs.version};
    inputs.current = newer;
    for (auto _ : state) {
        VersionCompareView view;
        view.resize(900, 700);
        view.setInputs(inputs);
        // Grabbing renders the view into a pixmap though it was never shown, which forces the
        // layout and painting to happen inside the timing.
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(compareLongVersions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
