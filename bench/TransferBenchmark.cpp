#include "bench/BenchmarkLibrary.h"
#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/UuidText.h"
#include "tests/support/fakes/ManualScheduler.h"
#include "transfer/ImportApplier.h"
#include "transfer/ImportPreviewBuilder.h"
#include "transfer/ImportReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// An export file just under 5 MB holding 75,000 minimal snippets: an empty label and a text of one or two
// letters, so that most of them repeat an earlier one.
QByteArray largeExportFile() {
    const QByteArray letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray file =
        R"({"exported":"2026-05-09T06:13:20Z","format":"keyquill-snippets","version":2,"snippets":[)";
    for (int i = 0; i < 75'000; ++i) {
        if (i > 0)
            file.append(',');
        QByteArray text(1, letters.at(i % letters.size()));
        if (i >= letters.size())
            text.append(letters.at((i / letters.size()) % letters.size()));
        file.append(R"({"id":")" + UuidText::format(QUuid::createUuid()).toLatin1() +
                    R"(","label":"","text":")" + text + R"("})");
    }
    file.append("]}");
    if (file.size() > ImportReader::maximumImportBytes)
        std::abort();
    return file;
}

// A library folder with the 10,000-snippet library saved and the 5 MB export file beside it.
struct ImportBench {
    ImportBench() {
        const QByteArray bytes = largeExportFile();
        QFile file(folder.filePath("import.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    void openLibrary() {
        QFile::remove(folder.filePath("snippets.json"));
        QFile::remove(folder.filePath("versions.json"));
        QFile::remove(folder.filePath("drafts.json"));
        store =
            std::make_unique<SnippetStore>(folder.filePath("snippets.json"), scheduler, statusCenter, files);
        store->setSnippets(library);
        store->flushPendingSave();
    }
    ImportPreview preview() {
        return std::get<ImportPreview>(ImportReader(*store).previewImport(folder.filePath("import.json")));
    }

    FileOperations files;
    QTemporaryDir folder;
    QList<Snippet> library = benchmarkLibrary();
    ManualScheduler scheduler;
    StatusCenter statusCenter{[] { return true; }};
    std::unique_ptr<SnippetStore> store;
};

ImportBench& bench() {
    static ImportBench* const shared = new ImportBench;
    return *shared;
}

void previewOfFiveMegabytes(benchmark::State& state) {
    ImportBench& rig = bench();
    rig.openLibrary();
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.preview());
    state.counters["rows"] = double(rig.preview().rows.size());
}
BENCHMARK(previewOfFiveMegabytes)->Unit(benchmark::kMillisecond);

// The sheet classifies the chosen rows again after every checkbox click: all rows but one.
void classificationAfterOneToggle(benchmark::State& state) {
    ImportBench& rig = bench();
    rig.openLibrary();
    const ImportPreview shown = rig.preview();
    QList<Snippet> sources;
    for (const ImportPreview::Row& row : shown.rows) {
        if (row.id != 100)
            sources.append(shown.source(row));
    }
    // The sheet keeps one builder while it is open, and hands it the rows of the classification it replaces;
    // the first classification reads the library.
    ImportPreviewBuilder builder;
    ImportPreview chosen = builder.classify(sources, rig.store->snippets(), shown.exported, false, {});
    for (auto _ : state) {
        chosen =
            builder.classify(sources, rig.store->snippets(), shown.exported, false, std::move(chosen.rows));
        benchmark::DoNotOptimize(chosen);
    }
}
BENCHMARK(classificationAfterOneToggle)->Unit(benchmark::kMillisecond);

// Every row applied, with the history versions and the flush of library, history and drafts to disk.
void applyWithFlush(benchmark::State& state) {
    ImportBench& rig = bench();
    for (auto _ : state) {
        state.PauseTiming();
        rig.openLibrary();
        const ImportPreview shown = rig.preview();
        state.ResumeTiming();
        ImportApplier applier(*rig.store, rig.store->versions(), rig.store->drafts(), rig.statusCenter,
                              rig.scheduler);
        benchmark::DoNotOptimize(
            applier.applyImport(shown, std::nullopt, false, QStringLiteral("import.json")));
    }
}
BENCHMARK(applyWithFlush)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
