#include "import_export/ImportSelection.h"
#include "import_export/SnippetIO.h"
#include "library/UuidText.h"
#include "platform/ui/AlertPresenter.h"
#include "tests/snippets_window/SnippetsWindowViewRig.h"
#include "transfer/ImportReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// A library of `size` snippets, a hundredth of them with an unsaved draft, and an export file of as many
// rows: a hundredth change those snippets' texts, the rest are new. At 75,000 rows the file is larger than an
// import file may be, so the preview is read from its bytes, as the open dialog's file would be.
// An import that raises an alert measures nothing: the benchmark stops there.
class AbortingAlertPresenter : public AlertPresenter {
public:
    void present(QWidget*, const AlertRequest& alert, Answer) override {
        std::fprintf(stderr, "%s\n", qPrintable(alert.informativeText));
        std::abort();
    }
};

struct ImportScene {
    explicit ImportScene(int size) {
        const int changedCount = size / 100;
        QList<Snippet> library;
        library.reserve(size);
        for (int i = 0; i < size; ++i) {
            Snippet snippet = Snippet::makeNew();
            snippet.label = QStringLiteral("Snippet %1").arg(i);
            snippet.text = QStringLiteral("Text of snippet %1, with a few words after it.").arg(i);
            library.append(snippet);
        }
        QByteArray file = R"({"exported":"2026-05-09T06:13:20Z","format":"keyquill-snippets","version":2,)"
                          R"("snippets":[)";
        for (int i = 0; i < size; ++i) {
            const QUuid id = i < changedCount ? library.at(i).id : QUuid::createUuid();
            if (i > 0)
                file.append(',');
            file.append(R"({"id":")" + UuidText::format(id).toLatin1() + R"(","label":"Imported )" +
                        QByteArray::number(i) + R"(","text":"Imported text )" + QByteArray::number(i) +
                        R"("})");
        }
        file.append("]}");

        rig.store->setSnippets(library);
        for (int i = 0; i < changedCount; ++i)
            rig.store->setDraft(QStringLiteral("Draft %1").arg(i), library.at(i).id, true);
        rig.store->flushPendingSave();
        rig.build();
        rig.showWindow();
        QCoreApplication::processEvents();

        io = std::make_unique<SnippetIO>(rig.scheduler, rig.board, alerts, true);
        io->snippetsWindow = [this] { return rig.window.get(); };
        io->snippetsUndoManager = [this] { return rig.undo; };
        selection = std::make_unique<ImportSelection>(
            std::get<ImportPreview>(ImportReader::previewImportData(file, rig.store->snippets())),
            QStringLiteral("import.json"), *rig.store, rig.board, rig.scheduler);
    }

    // The Import button of the preview sheet.
    void confirm() { io->confirmImport(*selection); }

    SnippetsWindowViewRig rig;
    AbortingAlertPresenter alerts;
    std::unique_ptr<SnippetIO> io;
    std::unique_ptr<ImportSelection> selection;
};

// Runs `operation` and then the event loop until the library file is written; the longest time the program
// spent without turning its event loop, in milliseconds, goes to `longest`. The pause before a debounced
// save is skipped on the manual clock: the program answers during it.
void runUntilWritten(ImportScene& scene, const std::function<void()>& operation, double& longest) {
    QElapsedTimer stretch;
    stretch.start();
    operation();
    longest = std::max(longest, double(stretch.nsecsElapsed()) / 1e6);
    while (scene.rig.store->isDirty()) {
        stretch.restart();
        QCoreApplication::processEvents();
        if (scene.rig.store->isDirty())
            scene.rig.scheduler.advance(SnippetStore::saveDebounce);
        longest = std::max(longest, double(stretch.nsecsElapsed()) / 1e6);
    }
}

enum class Measured { apply, undo, redo };

void measure(benchmark::State& state, Measured measured) {
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<ImportScene>(int(state.range(0)));
        double ignored = 0;
        if (measured != Measured::apply)
            runUntilWritten(
                *scene, [&] { scene->confirm(); }, ignored);
        if (measured == Measured::redo)
            runUntilWritten(
                *scene, [&] { scene->rig.undo->undo(); }, ignored);
        state.ResumeTiming();
        switch (measured) {
        case Measured::apply:
            runUntilWritten(
                *scene, [&] { scene->confirm(); }, longest);
            break;
        case Measured::undo:
            runUntilWritten(
                *scene, [&] { scene->rig.undo->undo(); }, longest);
            break;
        case Measured::redo:
            runUntilWritten(
                *scene, [&] { scene->rig.undo->redo(); }, longest);
            break;
        }
        state.PauseTiming();
        const qint64 size = state.range(0);
        const qint64 expected = measured == Measured::undo ? size : 2 * size - size / 100;
        if (scene->rig.store->snippets().size() != expected)
            std::abort();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["longest_stretch_ms"] = longest;
}

// With the Snippets window open: the Import button of the preview sheet, until the library file is written.
void importApply(benchmark::State& state) {
    measure(state, Measured::apply);
}
BENCHMARK(importApply)->Arg(1'000)->Arg(10'000)->Arg(75'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Edit ▸ Undo Import right after the import.
void importUndo(benchmark::State& state) {
    measure(state, Measured::undo);
}
BENCHMARK(importUndo)->Arg(1'000)->Arg(10'000)->Arg(75'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Edit ▸ Redo Import after the undo.
void importRedo(benchmark::State& state) {
    measure(state, Measured::redo);
}
BENCHMARK(importRedo)->Arg(1'000)->Arg(10'000)->Arg(75'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
