/*
 * Measures loading, saving and reconciling a large version history on disk. Each benchmark builds
 * its own HistoryFolder before its timed loop, so generating and first saving the 10,000 histories
 * is not counted. The store writes into a temporary folder through file operations whose sync
 * calls succeed at once, which keeps disk flushes out of the figures.
 */
#include "library/FileOperations.h"
#include "library/StatusCenter.h"
#include "library/VersionStore.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int snippetCount = 10'000;

// The real calls, except that nothing waits for the disk.
class UnsyncedFileOperations : public FileOperations {
public:
    int synchronize(int) override { return 0; }
    int synchronizeDirectory(const QString&) override { return 0; }
};

// A full history: five versions of a few hundred characters for each of 10,000 snippets.
struct HistoryFolder {
    HistoryFolder() {
        // The store is created in the body, once the members it is handed exist. They are declared
        // before it, so on destruction the store goes first and they go after it.
        store = std::make_unique<VersionStore>(path(), scheduler, statusCenter, files);
        VersionStore::File file;
        const QString paragraph =
            QString::fromUtf8("Dear customer,\nthank you for your message. We will get "
                              "back to you within two working days. Zoë — \"Support\" ");
        for (int i = 0; i < snippetCount; ++i) {
            Snippet snippet = Snippet::makeNew();
            VersionStore::History& history = file.snippets[VersionStore::historyKey(snippet.id)];
            history.baselineTaken = true;
            for (qint64 number = 1; number <= VersionStore::maximumVersions; ++number)
                history.versions.append(
                    {number,
                     800000000.123 + double(number),
                     paragraph.repeated(1 + i % 3),
                     number == 1 ? VersionStore::Kind::baseline : VersionStore::Kind::saved,
                     {}});
            // One past the highest number used above: with five versions numbered 1 to 5 this is
            // 6.
            history.nextNumber = VersionStore::maximumVersions + 1;
            library.append(std::move(snippet));
        }
        store->setData(file);
        store->markChanged();
        // Leaves versions.json on disk, which loadHistory needs before its first iteration.
        store->save(folder.filePath("snippets.json"));
    }
    QString path() const { return folder.filePath("versions.json"); }

    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter statusCenter{[] { return true; }};
    UnsyncedFileOperations files;
    std::unique_ptr<VersionStore> store;
    QList<Snippet> library;
};

void loadHistory(benchmark::State& state) {
    HistoryFolder history;
    for (auto _ : state) {
        VersionStore loaded(history.path(), history.scheduler, history.statusCenter, history.files);
        benchmark::DoNotOptimize(loaded.data().snippets.size());
    }
}

void saveHistory(benchmark::State& state) {
    HistoryFolder history;
    for (auto _ : state) {
        // A new random id in each iteration hands the store a key that is not among the generated
        // snippets.
        history.store->markBaselineTaken(QUuid::createUuid());
        history.store->save(history.folder.filePath("snippets.json"));
    }
}

// Runs after every change of the library list.
void reconcileAfterAnEdit(benchmark::State& state) {
    HistoryFolder history;
    QList<Snippet> edited = history.library;
    // The list was copied first, so this rename detaches the copy and history.library keeps the
    // old label. The two lists differ in that one snippet.
    edited.first().label = QStringLiteral("renamed");
    for (auto _ : state)
        history.store->reconcile(history.library, edited);
}

BENCHMARK(loadHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(saveHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(reconcileAfterAnEdit)->Unit(benchmark::kMicrosecond);

} // namespace
