/*
 * Runs a fixed number of pastes one after another and prints the median and worst overhead. A
 * round starts an xclip process, waits until the pasteboard's change count moves, asks the service
 * to paste and waits for the target window's callback to store the arrival time and the text.
 * These waits go through waitUntil on the main thread, and the next round starts only once the
 * service has nothing in flight. A failed step ends the program with exit code 1 before any
 * figures are printed.
 */
#include "library/StatusCenter.h"
#include "pasting/PasteService.h"
#include "platform/LiveScheduler.h"
#include "platform/x11/X11PastePoster.h"
#include "platform/x11/X11Pasteboard.h"
#include "tests/support/PasteTargetWindow.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/fakes/FakePasteEnvironment.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

// How long a paste takes beyond the 0.05 s the pipeline waits on purpose before typing: from the request to
// another program's focused window receiving the text, on a private X server, the real pipeline on the live
// scheduler. Before every paste another program (xclip) copies a text, so each request reads the clipboard
// through X, writes the snippet, types the keystroke and serves the window's read; the restore follows
// after the delay, outside the measured span.

namespace {

using Clock = std::chrono::steady_clock;

// Must stay even and above zero: the median averages the two middle values.
constexpr int pastes = 50;
constexpr int deadlineMilliseconds = 20000;

// Returns a running xclip that owns the clipboard selection, or null if it did not start. The
// caller must keep it alive, because an X selection is served by its owner; -quiet keeps xclip in
// the foreground, so this process is that owner.
std::unique_ptr<QProcess> copyWithXclip(const QByteArray& display, const QByteArray& text) {
    auto copier = std::make_unique<QProcess>();
    copier->setStandardOutputFile(QProcess::nullDevice());
    copier->setStandardErrorFile(QProcess::nullDevice());
    copier->start(QStringLiteral("xclip"),
                  {"-display", display, "-selection", "clipboard", "-quiet", "-t", "UTF8_STRING", "-i"});
    if (!copier->waitForStarted(deadlineMilliseconds))
        return nullptr;
    copier->write(text);
    // xclip reads its input to the end before it offers the text, so without this the copy would
    // never appear.
    copier->closeWriteChannel();
    return copier;
}

int fail(const char* reason) {
    std::fprintf(stderr, "bench_paste_latency: %s\n", reason);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QGuiApplication is constructed, which picks its platform plugin then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    XvfbServer server;
    if (server.display().isEmpty())
        return fail("Xvfb did not start.");
    X11Pasteboard pasteboard(server.display());
    if (!pasteboard.isAvailable())
        return fail("The clipboard of the test display is not available.");
    X11PastePoster poster(server.display());
    PasteTargetWindow target(server.display());
    if (!target.isOpen())
        return fail("The target window did not open.");

    StatusCenter board{[] { return true; }};
    LiveScheduler scheduler;
    FakePasteEnvironment environment{scheduler};
    PasteService service(pasteboard, scheduler, board, environment);
    environment.permission = [] { return true; };
    environment.post = [&] { return poster.post(); };
    environment.values = [] { return PreferenceValues(); };
    environment.copyOnlyNotice = [](const QString&) {};
    environment.failureNotice = [](std::optional<PasteService::SnapshotFailure>) {};
    environment.use = [](const QUuid&, const QString&) {};
    environment.sound = [] {};
    int beeps = 0;
    environment.bell = [&] { ++beeps; };

    const QString snippet = QStringLiteral("Grüße — 日本語 ✓ 👋\nKind regards, Alex");
    std::optional<Clock::time_point> received;
    QByteArray receivedText;
    // The time is taken before the text is copied, so the copy does not count.
    target.onPasted = [&](const QByteArray& text) {
        received = Clock::now();
        receivedText = text;
    };

    std::vector<double> overheads;
    for (int paste = 0; paste < pastes; ++paste) {
        // Read before xclip starts, so that its change cannot slip in unnoticed.
        const qint64 before = pasteboard.changeCount();
        const std::unique_ptr<QProcess> copier =
            copyWithXclip(server.display(), "copied elsewhere, number " + QByteArray::number(paste));
        if (copier == nullptr)
            return fail("xclip did not start.");
        if (!waitUntil([&] { return pasteboard.changeCount() != before; }))
            return fail("xclip's copy never reached the clipboard.");

        // Otherwise the previous round's time would end the wait below at once.
        received.reset();
        const Clock::time_point requested = Clock::now();
        service.paste(snippet);
        if (!waitUntil([&] { return received.has_value(); }))
            return fail("The target window never received the snippet.");
        if (receivedText != snippet.toUtf8() || beeps != 0)
            return fail("The target window received something other than the snippet.");
        const std::chrono::duration<double, std::milli> elapsed = *received - requested;
        // postDelay is in seconds: with 0.05, an elapsed 53.2 ms leaves 3.2 ms.
        overheads.push_back(elapsed.count() - PasteService::postDelay * 1000.0);
        // A paste still in flight would overlap with the next round's copy.
        if (!waitUntil([&] { return !service.inFlight(); }))
            return fail("The paste never finished.");
        // xclip exits by itself once another owner takes the selection.
        copier->waitForFinished(deadlineMilliseconds);
    }

    std::sort(overheads.begin(), overheads.end());
    // With 50 sorted values these are indices 24 and 25.
    const double median = (overheads[pastes / 2 - 1] + overheads[pastes / 2]) / 2.0;
    std::printf("Paste request to text received, less the %.0f ms wait, over %d pastes:\n",
                PasteService::postDelay * 1000.0, pastes);
    std::printf("median %.2f ms, worst %.2f ms\n", median, overheads.back());
    return 0;
}
