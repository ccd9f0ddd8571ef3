#include "app/MenuBarExtra.h"
#include "app/MenuBarView.h"
#include "bench/BenchmarkLibrary.h"
#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/AppUpdater.h"
#include "tests/app/DBusMenuClient.h"
#include "tests/support/PrivateDesktop.h"
#include "tests/support/TestSnippetsWindow.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/fakes/ManualScheduler.h"
#include "window_requests/WindowRequests.h"

#include <QCoreApplication>
#include <QDBusInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <optional>

// The tray menu as a desktop's tray reads it: the program's tray icon on a private X server and session bus
// beside a tray host, and a D-Bus client that announces an opening (AboutToShow) and reads the whole menu
// (GetLayout), at 1,000, 10,000 and 75,000 snippets. The first opening comes after the library loaded, as in
// the program; later openings follow one another. Each is timed until the layout has reached the tray, as the
// program's part of an opening; the tray host's reading of it is reported beside (`hostReadingMs`).
// `filledMenu` reports the resident memory the tray menu adds to a loaded library once the tray has read it.

namespace {

// The benchmark library, repeated with new ids and names up to `count` snippets.
QList<Snippet> libraryOf(qsizetype count) {
    static const QList<Snippet> base = benchmarkLibrary();
    QList<Snippet> library;
    library.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        Snippet snippet = base.at(index % base.size());
        if (index >= base.size()) {
            snippet.id = QUuid::createUuid();
            snippet.label += QStringLiteral(" (copy %1)").arg(index / base.size());
        }
        library.append(snippet);
    }
    return library;
}

QStringList trayItems() {
    QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                           QStringLiteral("/StatusNotifierWatcher"),
                           QStringLiteral("org.kde.StatusNotifierWatcher"));
    return watcher.property("RegisteredStatusNotifierItems").toStringList();
}

double residentMiB() {
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

QIcon trayIcon() {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

struct TrayMenu {
    explicit TrayMenu(const QList<Snippet>& library) { store.setSnippets(library); }

    // Shows the tray icon; false when the tray host did not list it.
    bool show() {
        const qsizetype known = trayItems().size();
        view.emplace(store, board, snippetsWindow.model, updater, requests);
        extra.emplace(*view, store, board, trayIcon());
        extra->setVisible(true);
        QStringList items;
        if (!waitUntil([&] { return (items = trayItems()).size() > known; }))
            return false;
        QDBusConnection bus = QDBusConnection::sessionBus();
        const std::optional<QString> path = DBusMenuClient::menuPath(bus, items.constLast());
        if (!path)
            return false;
        client.emplace(bus, items.constLast(), *path);
        // The library loaded before the tray opens its menu.
        QCoreApplication::processEvents();
        return true;
    }

    // One opening as a tray does it, until the layout has reached the tray; the host's own reading of the
    // reply, which runs in the host's process and not in the program's, is left out of the timing and counted
    // in `hostReading`. The number of items read.
    // `timed`, when given, is paused while the host reads.
    qsizetype open(benchmark::State* timed = nullptr) {
        client->aboutToShow(0);
        const std::optional<QDBusMessage> reply = client->layoutReply();
        client->closed(0);
        if (timed)
            timed->PauseTiming();
        QElapsedTimer reading;
        reading.start();
        const std::optional<DBusMenuClient::Node> layout =
            reply ? DBusMenuClient::readLayout(*reply) : std::nullopt;
        hostReading += reading.nsecsElapsed();
        if (timed)
            timed->ResumeTiming();
        return layout ? layout->children.size() : 0;
    }

    // Reports the host's reading per opening in milliseconds.
    static void countHostReading(benchmark::State& state, qint64 nanoseconds) {
        state.counters["hostReadingMs"] =
            benchmark::Counter(double(nanoseconds) / 1e6, benchmark::Counter::kAvgIterations);
    }

    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    FileOperations files;
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), scheduler, board, files};
    TestSnippetsWindow snippetsWindow{store, scheduler, board,
                                      folder.filePath(QStringLiteral("defaults.ini"))};
    AppUpdater updater{nullptr};
    WindowRequests requests;
    std::optional<MenuBarView> view;
    std::optional<MenuBarExtra> extra;
    std::optional<DBusMenuClient> client;
    qint64 hostReading = 0;
};

void firstOpen(benchmark::State& state) {
    const QList<Snippet> library = libraryOf(state.range(0));
    qint64 hostReading = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto menu = std::make_unique<TrayMenu>(library);
        if (!menu->show()) {
            state.SkipWithError("the tray host did not list the icon");
            return;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(menu->open(&state));
        state.PauseTiming();
        hostReading += menu->hostReading;
        menu.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    TrayMenu::countHostReading(state, hostReading);
}
BENCHMARK(firstOpen)->Arg(1000)->Arg(10000)->Arg(75000)->Iterations(3)->Unit(benchmark::kMillisecond);

void laterOpen(benchmark::State& state) {
    TrayMenu menu(libraryOf(state.range(0)));
    if (!menu.show()) {
        state.SkipWithError("the tray host did not list the icon");
        return;
    }
    menu.open();
    menu.hostReading = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(menu.open(&state));
    TrayMenu::countHostReading(state, menu.hostReading);
}
BENCHMARK(laterOpen)->Arg(1000)->Arg(10000)->Arg(75000)->Iterations(5)->Unit(benchmark::kMillisecond);

// The rows made for a library that has just loaded, which the first opening no longer waits for.
void rowsOfALoadedLibrary(benchmark::State& state) {
    const QList<Snippet> library = libraryOf(state.range(0));
    TrayMenu menu({});
    if (!menu.show()) {
        state.SkipWithError("the tray host did not list the icon");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        menu.store.setSnippets({});
        QCoreApplication::processEvents();
        state.ResumeTiming();
        menu.store.setSnippets(library);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(rowsOfALoadedLibrary)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(75000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void filledMenu(benchmark::State& state) {
    for (auto _ : state) {
        TrayMenu menu(libraryOf(state.range(0)));
        const double loaded = residentMiB();
        if (!menu.show()) {
            state.SkipWithError("the tray host did not list the icon");
            return;
        }
        menu.open();
        state.counters["MiB"] = residentMiB() - loaded;
    }
}
BENCHMARK(filledMenu)->Arg(1000)->Arg(10000)->Arg(75000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return PrivateDesktop("bench_tray_menu")
        .withFolders()
        .withBuses()
        .withXServer()
        .withTrayHost(KEYQUILL_FAKE_WATCHER)
        .run(argc, argv, [&] {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            return 0;
        });
}
