#include "bench/BenchmarkLibrary.h"
#include "library/Snippet.h"
#include "library/SnippetJSON.h"
#include "platform/KeyPositionTable.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/PrivateFolders.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

// The figures of a launch of the built program, on an X server and a D-Bus daemon of this program's own,
// with a 10,000-snippet library (200 of them with shortcuts) in a temporary data folder:
// - launch to shortcuts registered: from starting the process to its last GrabKey request, both in the X
//   server's time; the RECORD extension reports the request (nothing in the program is changed to tell);
// - resident memory (VmRSS) once it has settled;
// - wake-ups per minute while idle: the context switches of all its threads over one minute.
// Each is measured without a tray (the Snippets window opens) and beside a tray host (no window); the memory
// and the wake-ups also with an empty library beside a tray host.

namespace {

using Clock = std::chrono::steady_clock;

constexpr int snippetCount = 10000;
constexpr int shortcutCount = 200;
constexpr int launches = 5;
constexpr auto quietAfterLastGrab = std::chrono::seconds(2);
constexpr auto settling = std::chrono::seconds(5);
constexpr auto idleSpan = std::chrono::seconds(60);
constexpr auto giveUp = std::chrono::seconds(60);

QList<Snippet> makeLibrary() {
    const qint64 modifierSets[] = {
        Snippet::controlModifier | Snippet::optionModifier,
        Snippet::controlModifier | Snippet::shiftModifier,
        Snippet::controlModifier | Snippet::optionModifier | Snippet::shiftModifier,
        Snippet::commandModifier | Snippet::optionModifier,
        Snippet::commandModifier | Snippet::shiftModifier,
    };
    std::vector<std::pair<qint64, qint64>> combos;
    for (qint64 modifiers : modifierSets) {
        for (int keyCode = 0; keyCode < 128 && combos.size() < shortcutCount; ++keyCode) {
            if (KeyPositionTable::x11KeyCode(keyCode) && Snippet::isValidCombination(keyCode, modifiers))
                combos.emplace_back(keyCode, modifiers);
        }
    }
    QList<Snippet> snippets = replyTemplateLibrary(snippetCount);
    for (size_t index = 0; index < combos.size() && index < size_t(snippets.size()); ++index) {
        snippets[qsizetype(index)].keyCode = combos[index].first;
        snippets[qsizetype(index)].modifiers = combos[index].second;
    }
    return snippets;
}

// Every GrabKey request any client sends to the server, with the server's time of the request. The server
// passes recorded requests on in batches, so the time they arrive here can be well after the request.
class GrabKeyRecorder {
public:
    explicit GrabKeyRecorder(const QByteArray& display)
        : m_control(XOpenDisplay(display.constData())), m_data(XOpenDisplay(display.constData())) {
        if (m_control == nullptr || m_data == nullptr)
            return;
        XRecordRange* range = XRecordAllocRange();
        range->core_requests.first = X_GrabKey;
        range->core_requests.last = X_GrabKey;
        XRecordClientSpec clients = XRecordAllClients;
        m_context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
        XFree(range);
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        m_clockWindow = XCreateWindow(m_control, DefaultRootWindow(m_control), 0, 0, 1, 1, 0, CopyFromParent,
                                      InputOnly, CopyFromParent, CWEventMask, &attributes);
        XSync(m_control, False);
        m_thread = std::thread([this] {
            XRecordEnableContext(m_data, m_context, &GrabKeyRecorder::intercept,
                                 reinterpret_cast<XPointer>(this));
        });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_started; });
    }
    ~GrabKeyRecorder() {
        if (m_thread.joinable()) {
            XRecordDisableContext(m_control, m_context);
            XSync(m_control, False);
            m_thread.join();
            XRecordFreeContext(m_control, m_context);
        }
        if (m_data != nullptr)
            XCloseDisplay(m_data);
        if (m_control != nullptr)
            XCloseDisplay(m_control);
    }
    GrabKeyRecorder(const GrabKeyRecorder&) = delete;
    GrabKeyRecorder& operator=(const GrabKeyRecorder&) = delete;

    bool isRecording() const { return m_thread.joinable(); }

    void reset() {
        std::lock_guard lock(m_mutex);
        m_grabs = 0;
        m_lastGrab.reset();
    }
    // The server's time now, in milliseconds: a property change comes back stamped with it.
    unsigned long serverTime() {
        const Atom property = XInternAtom(m_control, "BENCH_LAUNCH_CLOCK", False);
        XChangeProperty(m_control, m_clockWindow, property, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
        XEvent event;
        do
            XWindowEvent(m_control, m_clockWindow, PropertyChangeMask, &event);
        while (event.xproperty.atom != property);
        return event.xproperty.time;
    }
    // The server's time of the last grab once none has come for a while; nothing when none came in time.
    std::optional<unsigned long> waitForLastGrab(Clock::time_point since) {
        std::unique_lock lock(m_mutex);
        while (Clock::now() - since < giveUp) {
            if (m_lastGrab && Clock::now() - *m_lastGrab >= quietAfterLastGrab)
                return m_lastGrabServerTime;
            m_changed.wait_for(lock, std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }
    int grabs() {
        std::lock_guard lock(m_mutex);
        return m_grabs;
    }

private:
    static void intercept(XPointer closure, XRecordInterceptData* data) {
        auto* self = reinterpret_cast<GrabKeyRecorder*>(closure);
        {
            std::lock_guard lock(self->m_mutex);
            if (data->category == XRecordStartOfData)
                self->m_started = true;
            if (data->category == XRecordFromClient) {
                ++self->m_grabs;
                self->m_lastGrab = Clock::now();
                self->m_lastGrabServerTime = data->server_time;
            }
        }
        self->m_changed.notify_all();
        XRecordFreeData(data);
    }

    Display* m_control;
    Display* m_data;
    XRecordContext m_context = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    int m_grabs = 0;
    std::optional<Clock::time_point> m_lastGrab;
    unsigned long m_lastGrabServerTime = 0;
    Window m_clockWindow = 0;
};

// A system tray as the desktop's panel offers it: the owner of the tray selection (it takes no icons in).
class TrayHost {
public:
    explicit TrayHost(const QByteArray& display) : m_display(XOpenDisplay(display.constData())) {
        const Window window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(m_display, XInternAtom(m_display, "_NET_SYSTEM_TRAY_S0", False), window,
                           CurrentTime);
        XSync(m_display, False);
    }
    ~TrayHost() { XCloseDisplay(m_display); }
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

private:
    Display* m_display;
};

// Reads one "Name:   value" line of a /proc status file as a number.
std::optional<qint64> statusField(const QString& path, const QByteArray& name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').constFirst().toLongLong();
    }
    return std::nullopt;
}

struct ThreadSwitches {
    QString name;
    qint64 switches = 0;
};

// The context switches, voluntary and not, of every thread of the process.
std::map<QString, ThreadSwitches> contextSwitches(qint64 pid) {
    std::map<QString, ThreadSwitches> threads;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString status = tasks + '/' + task + "/status";
        QFile comm(tasks + '/' + task + "/comm");
        comm.open(QIODevice::ReadOnly);
        threads[task] = {QString::fromUtf8(comm.readAll().trimmed()),
                         statusField(status, "voluntary_ctxt_switches").value_or(0) +
                             statusField(status, "nonvoluntary_ctxt_switches").value_or(0)};
    }
    return threads;
}

// The top-level windows on screen, as a check on the scenario.
int windowsOnScreen(const QByteArray& display) {
    Display* connection = XOpenDisplay(display.constData());
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int shown = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) {
        for (unsigned int index = 0; index < count; ++index) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(connection, children[index], &attributes) &&
                attributes.map_state == IsViewable)
                ++shown;
        }
        XFree(children);
    }
    XCloseDisplay(connection);
    return shown;
}

class Keyquill {
public:
    Keyquill(const QProcessEnvironment& environment) {
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(KEYQUILL_BINARY));
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        m_process.waitForStarted();
    }
    ~Keyquill() {
        kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    Keyquill(const Keyquill&) = delete;
    Keyquill& operator=(const Keyquill&) = delete;

    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

void measure(const char* scenario, const QProcessEnvironment& environment, const QByteArray& display,
             GrabKeyRecorder& recorder, bool withShortcuts = true) {
    std::vector<double> launchTimes;
    int grabs = 0;
    for (int launch = 0; launch <= launches; ++launch) {
        recorder.reset();
        const unsigned long startedAt = recorder.serverTime();
        const Clock::time_point started = Clock::now();
        Keyquill keyquill(environment);
        // An empty library with no shortcut preference set registers nothing: only its memory and wake-ups
        // count.
        const std::optional<unsigned long> lastGrab =
            withShortcuts ? recorder.waitForLastGrab(started) : std::optional<unsigned long>(startedAt);
        if (!lastGrab) {
            std::printf("%s: the shortcuts were never registered.\n", scenario);
            return;
        }
        grabs = recorder.grabs();
        // The first launch writes the usage file and warms the caches; it is not counted.
        if (launch > 0 && withShortcuts)
            launchTimes.push_back(double(*lastGrab - startedAt));
        if (launch < launches)
            continue;

        std::this_thread::sleep_for(settling);
        const QString status = QStringLiteral("/proc/%1/status").arg(keyquill.pid());
        const qint64 residentKilobytes = statusField(status, "VmRSS").value_or(-1);
        const std::map<QString, ThreadSwitches> before = contextSwitches(keyquill.pid());
        std::this_thread::sleep_for(idleSpan);
        const std::map<QString, ThreadSwitches> after = contextSwitches(keyquill.pid());
        const qint64 residentAfterKilobytes = statusField(status, "VmRSS").value_or(-1);

        std::sort(launchTimes.begin(), launchTimes.end());
        std::printf("%s: %d window(s) on screen\n", scenario, windowsOnScreen(display));
        if (withShortcuts)
            std::printf("  launch to shortcuts registered: median %.1f ms, worst %.1f ms over %d launches "
                        "(%d GrabKey requests each)\n",
                        launchTimes[launchTimes.size() / 2], launchTimes.back(), int(launchTimes.size()),
                        grabs);
        std::printf("  resident memory at idle: %.1f MB after %lld s, %.1f MB a minute later\n",
                    double(residentKilobytes) / 1024.0, qint64(settling.count()),
                    double(residentAfterKilobytes) / 1024.0);
        qint64 total = 0;
        for (const auto& [task, thread] : after) {
            const auto earlier = before.find(task);
            const qint64 switches =
                thread.switches - (earlier != before.end() ? earlier->second.switches : 0);
            total += switches;
            if (switches > 0)
                std::printf("    thread %s (%s): %lld context switches\n", qPrintable(task),
                            qPrintable(thread.name), switches);
        }
        std::printf("  wake-ups at idle: %lld context switches in %lld s\n", total, qint64(idleSpan.count()));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir home;
    XvfbServer server({"-noreset"});
    PrivateBus bus(home.path());
    if (!home.isValid() || server.display().isEmpty() || bus.address().isEmpty()) {
        std::fprintf(stderr, "bench_launch: could not set up the temporary folder, Xvfb or dbus-daemon.\n");
        return 1;
    }
    if (!writeBenchmarkFile(home.filePath("data/Keyquill/snippets.json"),
                            SnippetJSON::encodeArray(makeLibrary(), false)) ||
        !writeBenchmarkFile(home.filePath("config/Keyquill/Keyquill.conf"),
                            "[General]\nhasShownWelcome=true\n")) {
        std::fprintf(stderr, "bench_launch: could not write the library.\n");
        return 1;
    }
    usePrivateFolders(home.path());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromUtf8(server.display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus.address()));
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", QString::fromUtf8(bus.address()));

    GrabKeyRecorder recorder(server.display());
    if (!recorder.isRecording()) {
        std::fprintf(stderr, "bench_launch: the X server does not record requests.\n");
        return 1;
    }
    std::printf("Keyquill launch, %d snippets (%d with shortcuts)\n", snippetCount, shortcutCount);
    measure("Without a tray (the Snippets window opens after a second)", environment, server.display(),
            recorder);
    {
        TrayHost tray(server.display());
        measure("Beside a tray host (no window opens)", environment, server.display(), recorder);
        if (!writeBenchmarkFile(home.filePath("data/Keyquill/snippets.json"), "[]")) {
            std::fprintf(stderr, "bench_launch: could not empty the library.\n");
            return 1;
        }
        measure("An empty library beside a tray host", environment, server.display(), recorder, false);
    }
    return 0;
}
