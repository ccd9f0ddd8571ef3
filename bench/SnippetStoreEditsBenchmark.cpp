#include "bench/BenchmarkLibrary.h"
#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The benchmark library on disk; the clock never moves, so no save runs
// and only the change handling itself is measured.
struct EditedLibrary {
    EditedLibrary() {
        const QList<Snippet> library = benchmarkLibrary();
        QFile file(folder.filePath("snippets.json"));
        const QByteArray bytes = SnippetJSON::encodeArray(library, false);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
        file.close();
        store =
            std::make_unique<SnippetStore>(folder.filePath("snippets.json"), scheduler, statusCenter, files);
        // The usage store exists from launch on.
        store->usage().sync(store->snippets());
    }
    FileOperations files;
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter statusCenter{[] { return true; }};
    std::unique_ptr<SnippetStore> store;
};

// One keystroke in a label: the list is assigned with one snippet renamed.
void renameOneSnippet(benchmark::State& state) {
    EditedLibrary library;
    QList<Snippet> snippets = library.store->snippets();
    int edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        snippets[edit % snippets.size()].label += QLatin1Char('!');
        ++edit;
        state.ResumeTiming();
        library.store->setSnippets(snippets);
    }
}
BENCHMARK(renameOneSnippet)->Unit(benchmark::kMicrosecond);

// One keystroke in the editor: the draft of one snippet changes.
void typeIntoADraft(benchmark::State& state) {
    EditedLibrary library;
    const Snippet edited = library.store->snippets().at(5'000);
    QString draft = edited.text;
    for (auto _ : state) {
        draft += QLatin1Char('x');
        library.store->setDraft(draft, edited.id, true);
    }
}
BENCHMARK(typeIntoADraft)->Unit(benchmark::kMicrosecond);

} // namespace
