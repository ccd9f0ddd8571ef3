#include "platform/x11/X11PastePoster.h"
#include "platform/x11/X11Pasteboard.h"
#include "tests/support/XvfbServer.h"

#include <QGuiApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr qint64 snapshotBudget = 33554432;

// One private X server for the whole run, with xclip as the other program.
XvfbServer& server() {
    static XvfbServer instance;
    return instance;
}

// Another program copies the data and serves it until the returned process is stopped.
std::unique_ptr<QProcess> copyElsewhere(X11Pasteboard& pasteboard, const QString& type,
                                        const QByteArray& data) {
    const qint64 before = pasteboard.changeCount();
    auto process = std::make_unique<QProcess>();
    // It reports every request it serves; nobody reads that, and a full pipe would stall it.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QStringLiteral("xclip"),
                   {"-display", server().display(), "-selection", "clipboard", "-quiet", "-t", type, "-i"});
    process->waitForStarted();
    process->write(data);
    process->closeWriteChannel();
    while (process->bytesToWrite() > 0 && process->waitForBytesWritten(10000)) {
    }
    while (pasteboard.changeCount() == before)
        process->waitForFinished(5);
    return process;
}

// What a snapshot does for one copied text: list the types and read one.
void BM_ReadTextCopiedElsewhere(benchmark::State& state) {
    X11Pasteboard pasteboard(server().display());
    const auto copier = copyElsewhere(pasteboard, Pasteboard::utf8StringType, QByteArray(1024, 'k'));
    for (auto _ : state) {
        benchmark::DoNotOptimize(pasteboard.readTypes(1.0, 0));
        benchmark::DoNotOptimize(pasteboard.readData(0, Pasteboard::utf8StringType, 1.0, snapshotBudget));
    }
    copier->kill();
    copier->waitForFinished();
}
BENCHMARK(BM_ReadTextCopiedElsewhere)->Unit(benchmark::kMillisecond);

// A 6 MiB image that arrives in INCR chunks.
void BM_ReadLargeImageCopiedElsewhere(benchmark::State& state) {
    X11Pasteboard pasteboard(server().display());
    const auto copier = copyElsewhere(pasteboard, Pasteboard::tiffType, QByteArray(6 * 1024 * 1024, 'x'));
    for (auto _ : state)
        benchmark::DoNotOptimize(pasteboard.readData(0, Pasteboard::tiffType, 2.0, snapshotBudget));
    copier->kill();
    copier->waitForFinished();
}
BENCHMARK(BM_ReadLargeImageCopiedElsewhere)->Unit(benchmark::kMillisecond);

// Putting a snippet on the clipboard, markers included, and reading back the change count.
void BM_WriteSnippet(benchmark::State& state) {
    X11Pasteboard pasteboard(server().display());
    const Pasteboard::Item markers{{Pasteboard::transientMarkerType, {}},
                                   {Pasteboard::sourceMarkerType, "org.keyquill.bench"}};
    for (auto _ : state) {
        pasteboard.writeText(QStringLiteral("Kind regards,\nKeyquill"), markers, true);
        benchmark::DoNotOptimize(pasteboard.changeCount());
    }
}
BENCHMARK(BM_WriteSnippet)->Unit(benchmark::kMillisecond);

void BM_PostPasteChord(benchmark::State& state) {
    X11PastePoster poster(server().display());
    for (auto _ : state)
        benchmark::DoNotOptimize(poster.post());
}
BENCHMARK(BM_PostPasteChord)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The clipboard talks to the benchmark's own X server; Qt itself needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (server().display().isEmpty())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
