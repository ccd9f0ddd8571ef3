/*
 * Measures the import preview sheet, once from construction to drawing and once for a single row
 * toggle. Both benchmarks share one rig holding a saved library and a parsed preview, built on
 * first use before the timed loop starts. Opening makes a new selection and sheet in each pass,
 * while toggling keeps one pair throughout.
 */
#include "bench/BenchmarkLibrary.h"
#include "import_export/ImportSelection.h"
#include "import_export/ImportSheet.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/UuidText.h"
#include "tests/support/fakes/ManualScheduler.h"
#include "transfer/ImportReader.h"

#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Just under 5 MB: 75,000 distinct snippets, every tenth with a shortcut that other rows also have.
QByteArray largeExportFile() {
    QByteArray file =
        R"({"exported":"2026-05-09T06:13:20Z","format":"keyquill-snippets","version":2,"snippets":[)";
    for (int i = 0; i < 75'000; ++i) {
        if (i > 0)
            file.append(',');
        file.append(R"({"id":")" + UuidText::format(QUuid::createUuid()).toLatin1() +
                    R"(","label":"","text":"t)" + QByteArray::number(i) + '"');
        // Rows 0 and 10 get key code 0, rows 20 and 30 get 1, and row 200 starts again at 0. The
        // 7,500 shortcuts thus fall on ten codes, 750 rows each.
        if (i % 10 == 0)
            file.append(R"(,"keyCode":)" + QByteArray::number(i / 20 % 10) + R"(,"modifiers":6144)");
        file.append('}');
    }
    file.append("]}");
    return file;
}

// The 10,000-snippet library and the preview of the 75,000-row file against it.
struct SheetBench {
    SheetBench() {
        store =
            std::make_unique<SnippetStore>(folder.filePath("snippets.json"), scheduler, statusCenter, files);
        store->setSnippets(benchmarkLibrary());
        // Completes the save that setSnippets leaves pending, so it is not still waiting when
        // timing starts.
        store->flushPendingSave();
        const auto read = ImportReader::previewImportData(largeExportFile(), store->snippets());
        // Throws if the reader returned anything but a preview, which stops the run before it
        // measures.
        preview = std::get<ImportPreview>(read);
    }

    FileOperations files;
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter statusCenter{[] { return true; }};
    // Declared after the folder, scheduler, status center and file operations it is constructed
    // with, so it is destroyed before them.
    std::unique_ptr<SnippetStore> store;
    ImportPreview preview;
};

SheetBench& bench() {
    static SheetBench shared;
    return shared;
}

// From the preview read to the sheet drawn on screen.
void openSheet(benchmark::State& state) {
    SheetBench& rig = bench();
    // Building and destroying the selection and sheet both fall inside the measured time.
    for (auto _ : state) {
        ImportSelection selection(rig.preview, QStringLiteral("import.json"), *rig.store, rig.statusCenter,
                                  rig.scheduler);
        ImportSheet sheet(
            selection, [] {}, [] {});
        sheet.show();
        sheet.repaint();
        benchmark::DoNotOptimize(sheet.grab());
    }
}
BENCHMARK(openSheet)->Unit(benchmark::kMillisecond);

// One check box clicked off and the list drawn again.
void toggleRow(benchmark::State& state) {
    SheetBench& rig = bench();
    ImportSelection selection(rig.preview, QStringLiteral("import.json"), *rig.store, rig.statusCenter,
                              rig.scheduler);
    ImportSheet sheet(
        selection, [] {}, [] {});
    sheet.show();
    bool chosen = false;
    for (auto _ : state) {
        // The value alternates false, true, false, so consecutive passes never set the same state
        // twice.
        selection.setRowSelected(0, chosen);
        chosen = !chosen;
        // repaint draws before it returns, which keeps the painting inside the pass; update would
        // leave it to the event loop.
        sheet.list().viewport()->repaint();
    }
}
BENCHMARK(toggleRow)->Unit(benchmark::kMillisecond);

} // namespace
