/*
 * Measures loading a library file of 10,000 snippets and saving it again after a small edit. Each
 * benchmark writes its own copy of the library into a temporary folder and opens a store on it.
 * Saving is timed twice through the same function, once with the real file operations and once
 * with the syncing calls replaced, so the difference between the two shows what waiting for the
 * disk costs.
 */
#include "bench/BenchmarkLibrary.h"
#include "library/FileOperations.h"
#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Every tenth snippet has extra members, so the file is written with sorted keys.
QList<Snippet> makeLibrary() {
    QList<Snippet> library = benchmarkLibrary();
    for (qsizetype i = 0; i < library.size(); i += 10) {
        library[i].extraFields = {
            {"windows", SnippetJSONValue::fromObject({{"key", SnippetJSONValue::fromString("V")}})},
            {"tags", SnippetJSONValue::fromArray(
                         {SnippetJSONValue::fromString("mail"), SnippetJSONValue::fromBool(true)})},
        };
    }
    return library;
}

// The real calls, except that nothing waits for the disk: the flush measured without its fsync.
class UnsyncedFileOperations : public FileOperations {
public:
    // Zero reports success, so the store carries on as after a real sync.
    int synchronize(int) override { return 0; }
    int synchronizeDirectory(const QString&) override { return 0; }
};

struct LibraryFolder {
    // The bytes are encoded from the library member, so the library must stay declared before
    // them: members are initialized in the order of their declaration, not of this list.
    LibraryFolder() : library(makeLibrary()), bytes(SnippetJSON::encodeArray(library, true)) {
        QFile file(folder.filePath("snippets.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    QTemporaryDir folder;
    QList<Snippet> library;
    QByteArray bytes;
};

void loadLibrary(benchmark::State& state) {
    const LibraryFolder library;
    ManualScheduler scheduler;
    StatusCenter statusCenter([] { return true; });
    FileOperations files;
    for (auto _ : state) {
        // The store reads the file while it is constructed, so a new one in each iteration is what
        // makes this a load. Its destruction is timed too.
        SnippetStore store(library.folder.filePath("snippets.json"), scheduler, statusCenter, files);
        if (store.snippets().size() != 10'000)
            state.SkipWithError("the library did not load");
        benchmark::DoNotOptimize(store.snippets().data());
    }
    state.SetBytesProcessed(state.iterations() * library.bytes.size());
}
BENCHMARK(loadLibrary)->Unit(benchmark::kMillisecond);

void flush(benchmark::State& state, FileOperations& files) {
    const LibraryFolder library;
    ManualScheduler scheduler;
    StatusCenter statusCenter([] { return true; });
    SnippetStore store(library.folder.filePath("snippets.json"), scheduler, statusCenter, files);
    QList<Snippet> snippets = store.snippets();
    int edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round lengthens one snippet by a character, moving through the library and starting
        // over after the last, so that every flush has a change to write. Preparing the edit and
        // handing it to the store stay untimed.
        snippets[edit % snippets.size()].text += QLatin1Char('!');
        ++edit;
        store.setSnippets(snippets);
        state.ResumeTiming();
        store.flushPendingSave();
        if (store.saveError())
            state.SkipWithError("the save failed");
    }
    // Counts the size of the file as first written; the few characters added by the edits are left
    // out.
    state.SetBytesProcessed(state.iterations() * library.bytes.size());
}

void flushWithFsync(benchmark::State& state) {
    FileOperations files;
    flush(state, files);
}
BENCHMARK(flushWithFsync)->Unit(benchmark::kMillisecond);

void flushWithoutFsync(benchmark::State& state) {
    UnsyncedFileOperations files;
    flush(state, files);
}
BENCHMARK(flushWithoutFsync)->Unit(benchmark::kMillisecond);

} // namespace
