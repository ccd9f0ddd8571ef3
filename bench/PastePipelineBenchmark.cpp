#include "library/StatusCenter.h"
#include "pasting/PasteService.h"
#include "tests/support/fakes/FakePasteEnvironment.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// What a paste finds on the clipboard: a copied line of text, or a copied image that comes as PNG and as
// a much larger TIFF.
QList<Pasteboard::Item> clipboard(bool image) {
    if (!image) {
        const QByteArray text("A line someone copied from a web page, with a link: https://example.org/page");
        return {{{QStringLiteral("text/html"), "<a href=\"https://example.org/page\">" + text + "</a>"},
                 {Pasteboard::plainTextType, text},
                 {Pasteboard::utf8StringType, text}}};
    }
    return {
        {{Pasteboard::pngType, QByteArray(1 << 20, 'p')}, {Pasteboard::tiffType, QByteArray(8 << 20, 't')}}};
}

// The paste service on the in-memory clipboard and a manual clock, with every platform operation inert.
struct Rig {
    explicit Rig(bool image, bool permitted) {
        environment.permission = [permitted] { return permitted; };
        environment.post = [] { return true; };
        environment.copyOnlyNotice = [](const QString&) {};
        environment.failureNotice = [](std::optional<PasteService::SnapshotFailure>) {};
        environment.use = [](const QUuid&, const QString&) {};
        environment.values = [] { return PreferenceValues(); };
        environment.sound = [] {};
        environment.bell = [] {};
        pasteboard.copyFromElsewhere(clipboard(image));
    }

    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    FakePasteboard pasteboard;
    FakePasteEnvironment environment{scheduler};
    PasteService service{pasteboard, scheduler, board, environment};
};

// Main-thread work from the paste request to the typed keystroke: queue, preferences, snapshot, write and
// the post step. The 0.05 s wait itself is not counted, nor the restore afterwards.
void requestToKeystroke(benchmark::State& state) {
    Rig rig(state.range(0) != 0, true);
    const QString snippet = QStringLiteral("Kind regards,\nAlex Example\nexample.org");
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        rig.service.paste(snippet);
        rig.scheduler.advance(PasteService::postDelay);
        const auto typed = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(typed - started).count());
        rig.scheduler.advance(1.0);
    }
}
BENCHMARK(requestToKeystroke)
    ->ArgName("image")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A whole request, the restore included.
void wholePaste(benchmark::State& state) {
    Rig rig(state.range(0) != 0, true);
    const QString snippet = QStringLiteral("Kind regards,\nAlex Example\nexample.org");
    for (auto _ : state) {
        rig.service.paste(snippet);
        rig.scheduler.advance(1.0);
    }
}
BENCHMARK(wholePaste)->ArgName("image")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Copying only, when Keyquill may not type.
void copyOnly(benchmark::State& state) {
    Rig rig(false, false);
    const QString snippet = QStringLiteral("Kind regards,\nAlex Example\nexample.org");
    for (auto _ : state) {
        rig.service.paste(snippet);
        rig.scheduler.advance(1.0);
    }
}
BENCHMARK(copyOnly)->Unit(benchmark::kMicrosecond);

} // namespace
