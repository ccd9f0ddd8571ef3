#include "library/FileOperations.h"
#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/ManualScheduler.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// 10,000 snippets of a few hundred characters, some non-ASCII, a third with shortcuts,
// every tenth with extra members (so the file is written with sorted keys).
QList<Snippet> makeLibrary() {
    QList<Snippet> library;
    library.reserve(10'000);
    const QString paragraph =
        QString::fromUtf8("Dear customer,\nthank you for your message. We will get back to you "
                          "within two working days. Kind regards, Zoë — \"Support\" ");
    for (int i = 0; i < 10'000; ++i) {
        Snippet snippet = Snippet::makeNew();
        snippet.label = QStringLiteral("Snippet number %1").arg(i);
        snippet.text = paragraph.repeated(1 + i % 3);
        if (i % 3 == 0) {
            snippet.keyCode = 0;
            snippet.modifiers = Snippet::commandModifier | Snippet::optionModifier;
        }
        if (i % 10 == 0) {
            snippet.extraFields = {
                {"windows", SnippetJSONValue::fromObject({{"key", SnippetJSONValue::fromString("V")}})},
                {"tags", SnippetJSONValue::fromArray(
                             {SnippetJSONValue::fromString("mail"), SnippetJSONValue::fromBool(true)})},
            };
        }
        library.append(std::move(snippet));
    }
    return library;
}

// The real calls, except that nothing waits for the disk: the flush measured without its fsync.
class UnsyncedFileOperations : public FileOperations {
public:
    int synchronize(int) override { return 0; }
    int synchronizeDirectory(const QString&) override { return 0; }
};

struct LibraryFolder {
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
    StatusCenter statusCenter([] { return true; }, scheduler);
    for (auto _ : state) {
        SnippetStore store(library.folder.filePath("snippets.json"), scheduler, statusCenter);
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
    StatusCenter statusCenter([] { return true; }, scheduler);
    SnippetStore store(library.folder.filePath("snippets.json"), scheduler, statusCenter, files);
    QList<Snippet> snippets = store.snippets();
    int edit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        snippets[edit % snippets.size()].text += QLatin1Char('!');
        ++edit;
        store.setSnippets(snippets);
        state.ResumeTiming();
        store.flushPendingSave();
        if (store.saveError())
            state.SkipWithError("the save failed");
    }
    state.SetBytesProcessed(state.iterations() * library.bytes.size());
}

void flushWithFsync(benchmark::State& state) {
    flush(state, FileOperations::live());
}
BENCHMARK(flushWithFsync)->Unit(benchmark::kMillisecond);

void flushWithoutFsync(benchmark::State& state) {
    UnsyncedFileOperations files;
    flush(state, files);
}
BENCHMARK(flushWithoutFsync)->Unit(benchmark::kMillisecond);

} // namespace
