#include "library/FileOperations.h"
#include "library/UsageFileFormat.h"
#include "library/UsageStore.h"
#include "library/UsageWriterThread.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int librarySize = 10000;
constexpr int historyDays = 365;
const QTimeZone benchmarkZone("Europe/Berlin");
// 2026-12-14 12:00 UTC.
constexpr double today = 818942400.0;

// Keeps handed-over writes unrun, like a writer thread still busy with them.
class HeldWrites : public UsageWriteQueue {
public:
    void writeLater(Write write, Completion) override { held.push_back(std::move(write)); }
    std::optional<QString> writeNow(Write write) override { return write(); }
    std::vector<Write> held;
};

struct Library {
    std::vector<QUuid> ids;
    QByteArray file;
};

// 10,000 snippets, each pasted one to three times on every day of the past year.
const Library& library() {
    static const Library made = [] {
        Library library;
        UsageStore::File file;
        std::mt19937 random(7);
        const QDate first = QDate(2026, 12, 14).addDays(-historyDays + 1);
        for (int index = 0; index < librarySize; ++index) {
            const QUuid id = QUuid::createUuid();
            library.ids.push_back(id);
            UsageStore::Record record;
            record.name = QStringLiteral("Snippet %1").arg(index);
            for (int day = 0; day < historyDays; ++day) {
                const qint64 count = 1 + qint64(random() % 3);
                record.days.insert(UsageFileFormat::dayKey(first.addDays(day)), count);
                record.lifetimeCount += count;
            }
            record.lastUsedAt = today - 3600;
            file.lifetimeTotal += record.lifetimeCount;
            file.snippets.insert(UsageStore::recordKey(id), std::move(record));
        }
        library.file = UsageFileFormat::encode(file);
        return library;
    }();
    return made;
}

struct Fixture {
    Fixture() : scheduler(today) {
        QFile file(folder.filePath("usage.json"));
        file.open(QIODevice::WriteOnly);
        file.write(library().file);
        file.close();
        auto queue = std::make_unique<HeldWrites>();
        writes = queue.get();
        store = std::make_unique<UsageStore>(
            folder.filePath("usage.json"), scheduler, files, [] { return benchmarkZone; }, std::move(queue));
    }
    FileOperations files;
    QTemporaryDir folder;
    ManualScheduler scheduler;
    HeldWrites* writes;
    std::unique_ptr<UsageStore> store;
};

// The count alone, with the debounced save only rescheduled.
void recordUse(benchmark::State& state) {
    Fixture fixture;
    std::mt19937 random(11);
    int sinceCleanup = 0;
    for (auto _ : state) {
        fixture.store->recordUse(library().ids[random() % librarySize], QStringLiteral("Pasted"));
        if (++sinceCleanup == 1000) {
            state.PauseTiming();
            fixture.scheduler.runDue();
            sinceCleanup = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(recordUse)->Unit(benchmark::kMicrosecond);

// A paste's whole main-thread bookkeeping: the count, then the debounced save (pruning, snapshot,
// hand-off). With argument 1 the previous write is still in flight, so the count has to copy the
// part of the records it shares with that write's snapshot.
void pasteBookkeeping(benchmark::State& state) {
    Fixture fixture;
    const bool writeInFlight = state.range(0) == 1;
    std::mt19937 random(13);
    for (auto _ : state) {
        fixture.store->recordUse(library().ids[random() % librarySize], QStringLiteral("Pasted"));
        fixture.scheduler.advance(0.3);
        state.PauseTiming();
        fixture.writes->held.erase(fixture.writes->held.begin(),
                                   fixture.writes->held.end() - (writeInFlight ? 1 : 0));
        state.ResumeTiming();
    }
}
BENCHMARK(pasteBookkeeping)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Work of the writer thread for one save of the whole library.
void encodeFile(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(UsageFileFormat::encode(fixture.store->data()));
    state.SetBytesProcessed(state.iterations() * library().file.size());
}
BENCHMARK(encodeFile)->Unit(benchmark::kMillisecond);

// What quitting costs: the synchronous write of everything on the real writer thread.
void flushAtQuit(benchmark::State& state) {
    QTemporaryDir folder;
    ManualScheduler scheduler(today);
    QFile file(folder.filePath("usage.json"));
    file.open(QIODevice::WriteOnly);
    file.write(library().file);
    file.close();
    FileOperations files;
    UsageStore store(
        folder.filePath("usage.json"), scheduler, files, [] { return benchmarkZone; },
        std::make_unique<UsageWriterThread>());
    for (auto _ : state) {
        store.recordUse(library().ids.front(), QStringLiteral("Pasted"));
        store.flush();
    }
}
BENCHMARK(flushAtQuit)->Unit(benchmark::kMillisecond);

// Launch cost: reading, checking and pruning the whole file.
void loadFile(benchmark::State& state) {
    QTemporaryDir folder;
    ManualScheduler scheduler(today);
    QFile file(folder.filePath("usage.json"));
    file.open(QIODevice::WriteOnly);
    file.write(library().file);
    file.close();
    FileOperations files;
    for (auto _ : state) {
        UsageStore store(
            folder.filePath("usage.json"), scheduler, files, [] { return benchmarkZone; },
            std::make_unique<HeldWrites>());
        benchmark::DoNotOptimize(store.data().lifetimeTotal);
    }
    state.counters["fileMiB"] = double(library().file.size()) / (1024 * 1024);
}
BENCHMARK(loadFile)->Unit(benchmark::kMillisecond);

} // namespace
