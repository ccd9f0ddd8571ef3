#include "hotkeys/HotKeyManager.h"
#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "pasting/PasteService.h"
#include "platform/KeyPositionTable.h"
#include "platform/LiveScheduler.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "platform/x11/X11PastePoster.h"
#include "platform/x11/X11Pasteboard.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/fakes/FakePasteEnvironment.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <optional>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// How long a snippet's hot key takes to put its text into another program's window, beyond the 0.05 s the
// pipeline waits on purpose before typing. Keyquill's hot keys, clipboard and keystroke poster run as the
// application wires them, on Qt's xcb platform and a private Xvfb; the target is a Tk text window (wish),
// not a Qt program. Before every press the Tk window copies a text of its own, so each paste reads Tk's
// clipboard through X, writes the snippet, types Ctrl+V and serves Tk's read. The press comes through XTest
// from another connection, as a quick tap and held for 150 ms; the time runs from the press to the moment
// Tk reports the inserted text, both on the wall clock of this machine. The restore follows after the delay,
// outside the measured span.

namespace {

using WallClock = std::chrono::system_clock;

constexpr int presses = 50;
constexpr int holdMilliseconds = 150;
constexpr qint64 carbonKeyK = 40;

// A text widget with the keyboard focus. On a line "copy TEXT" from standard input it puts TEXT on the
// clipboard and answers "copied"; whenever a paste inserts text it answers "pasted MICROSECONDS BASE64".
constexpr const char* tkTarget = R"tcl(
wm title . "Paste target"
text .t -width 40 -height 5
pack .t
update
focus -force .t
bind .t <<Modified>> {
    if {[.t edit modified]} {
        set pastedAt [clock microseconds]
        set inserted [.t get 1.0 end-1c]
        .t delete 1.0 end
        .t edit modified 0
        puts "pasted $pastedAt [binary encode base64 [encoding convertto utf-8 $inserted]]"
        flush stdout
    }
}
fconfigure stdin -blocking 0 -buffering line
fileevent stdin readable {
    if {[gets stdin line] >= 0} {
        if {[string match "copy *" $line]} {
            clipboard clear
            clipboard append [string range $line 5 end]
            puts copied
            flush stdout
        }
    } elseif {[eof stdin]} {
        exit
    }
}
puts ready
flush stdout
)tcl";

// The wish process and the lines it writes.
class TkTarget {
public:
    explicit TkTarget(const QString& scriptPath) {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                m_lines.push_back(m_process.readLine().trimmed());
        });
        m_process.start(QStringLiteral("wish"), {scriptPath});
    }
    ~TkTarget() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    void send(const QByteArray& line) { m_process.write(line + '\n'); }
    // The next line that starts with `prefix`, waiting for it on the event loop.
    std::optional<QByteArray> take(const QByteArray& prefix) {
        std::optional<QByteArray> found;
        waitUntil([&] {
            const auto line = std::find_if(m_lines.begin(), m_lines.end(), [&](const QByteArray& candidate) {
                return candidate.startsWith(prefix);
            });
            if (line == m_lines.end())
                return false;
            found = *line;
            m_lines.erase(m_lines.begin(), line + 1);
            return true;
        });
        return found;
    }

private:
    QProcess m_process;
    std::vector<QByteArray> m_lines;
};

double millisecondsSinceEpoch(WallClock::time_point time) {
    return std::chrono::duration<double, std::milli>(time.time_since_epoch()).count();
}

double mean(const std::vector<double>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

int fail(const char* reason) {
    std::fprintf(stderr, "bench_hotkey_paste_latency: %s\n", reason);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    XvfbServer server;
    if (server.display().isEmpty())
        return fail("Xvfb did not start.");
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return fail("No temporary folder.");

    ManualScheduler quietTime;
    StatusCenter board{[] { return true; }};
    FileOperations files;
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), quietTime, board, files};
    X11HotKeyBackend backend;
    HotKeyManager manager{backend, board, store, [] { return std::nullopt; }};
    X11Pasteboard pasteboard{server.display()};
    X11PastePoster poster{server.display()};
    LiveScheduler scheduler;
    FakePasteEnvironment environment{scheduler};
    PasteService service{pasteboard, scheduler, board, environment};
    if (!X11HotKeyBackend::isX11Available() || !pasteboard.isAvailable())
        return fail("Keyquill cannot reach the test display.");

    // Stage times inside Keyquill, for the breakdown.
    WallClock::time_point handled, posted;
    manager.pasteSnippet = [&](const QUuid& id, SnippetStore& library) {
        handled = WallClock::now();
        service.pasteSnippet(id, library);
    };
    environment.prepare = [&] { poster.prepare(); };
    environment.post = [&] {
        const bool sent = poster.post();
        posted = WallClock::now();
        return sent;
    };
    environment.permission = [] { return true; };
    environment.values = [] { return PreferenceValues(); };
    environment.copyOnlyNotice = [](const QString&) {};
    environment.failureNotice = [](std::optional<PasteService::SnapshotFailure>) {};
    environment.use = [](const QUuid&, const QString&) {};
    environment.sound = [] {};
    int complaints = 0;
    environment.bell = [&] { ++complaints; };

    Snippet snippet = Snippet::makeNew();
    snippet.label = QStringLiteral("Greeting");
    snippet.text = QStringLiteral("Grüße — 日本語 ✓ 👋\nKind regards, Alex");
    snippet.keyCode = carbonKeyK;
    snippet.modifiers = Snippet::controlModifier | Snippet::optionModifier;
    store.setSnippets({snippet});
    manager.registerSnippets(store.snippets());
    if (!manager.registrationErrors().empty())
        return fail("The hot key could not be registered.");

    const QString scriptPath = folder.filePath(QStringLiteral("target.tcl"));
    {
        QFile script(scriptPath);
        if (!script.open(QIODevice::WriteOnly) || script.write(tkTarget) < 0)
            return fail("The Tk script could not be written.");
    }
    TkTarget target(scriptPath);
    if (!target.take("ready"))
        return fail("wish did not start.");

    Display* keyboard = XOpenDisplay(server.display().constData());
    if (keyboard == nullptr)
        return fail("The keyboard connection did not open.");
    const unsigned control = XKeysymToKeycode(keyboard, XK_Control_L);
    const unsigned alt = XKeysymToKeycode(keyboard, XK_Alt_L);
    const unsigned k = unsigned(*KeyPositionTable::x11KeyCode(int(carbonKeyK)));
    const auto setKeys = [&](bool down) {
        for (unsigned key : down ? std::vector{control, alt, k} : std::vector{k, alt, control})
            XTestFakeKeyEvent(keyboard, key, down ? True : False, CurrentTime);
        XFlush(keyboard);
    };

    const QByteArray expected = snippet.text.toUtf8().toBase64();
    const double wait = PasteService::postDelay * 1000.0;
    std::printf("Hot-key press to text in a Tk window, less the %.0f ms wait, over %d presses:\n", wait,
                presses);
    for (const bool held : {false, true}) {
        std::vector<double> overheads, toHandled, toPosted, toText;
        for (int press = 0; press < presses; ++press) {
            const qint64 before = pasteboard.changeCount();
            target.send("copy copied in Tk, number " + QByteArray::number(press));
            if (!target.take("copied") || !waitUntil([&] { return pasteboard.changeCount() != before; }))
                return fail("Tk's copy never reached the clipboard.");

            const WallClock::time_point pressed = WallClock::now();
            setKeys(true);
            if (held)
                QTimer::singleShot(holdMilliseconds, [&] { setKeys(false); });
            else
                setKeys(false);
            const std::optional<QByteArray> pasted = target.take("pasted");
            if (!pasted)
                return fail("The Tk window never received the snippet.");
            const QList<QByteArray> fields = pasted->split(' ');
            if (fields.size() != 3 || fields[2] != expected || complaints != 0)
                return fail("The Tk window received something other than the snippet.");
            const double pressedAt = millisecondsSinceEpoch(pressed);
            const double textAt = fields[1].toDouble() / 1000.0;
            overheads.push_back(textAt - pressedAt - wait);
            toHandled.push_back(millisecondsSinceEpoch(handled) - pressedAt);
            toPosted.push_back(millisecondsSinceEpoch(posted) - millisecondsSinceEpoch(handled) - wait);
            toText.push_back(textAt - millisecondsSinceEpoch(posted));
            if (!waitUntil([&] { return !service.inFlight(); }))
                return fail("The paste never finished.");
            if (held)
                waitUntil([&] { return false; }, holdMilliseconds);
        }
        std::printf(
            "%-16s median %.2f ms beyond the wait (press to text %.2f ms), mean %.2f ms, best %.2f ms, "
            "worst %.2f ms\n",
            held ? "held 150 ms:" : "quick tap:", median(overheads), median(overheads) + wait,
            mean(overheads), *std::min_element(overheads.begin(), overheads.end()),
            *std::max_element(overheads.begin(), overheads.end()));
        std::printf("%-16s press to handled %.2f ms, handled to posted %.2f ms beyond the wait, "
                    "posted to text %.2f ms (medians)\n",
                    "", median(toHandled), median(toPosted), median(toText));
    }
    XCloseDisplay(keyboard);
    return 0;
}
