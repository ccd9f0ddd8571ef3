#include "bench/BenchmarkLibrary.h"
#include "library/Snippet.h"
#include "library/SnippetJSON.h"
#include "platform/desktop/SingleInstance.h"
#include "tests/support/PrivateDesktop.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

// The resident memory of the built program 10 seconds after it has started, beside a tray host on its own
// Xvfb and D-Bus daemon (so no window opens), with libraries of 1,000, 10,000 and 75,000 snippets of about a
// third of a kilobyte each in the file. The program counts as started once its status report over the bus
// names every snippet; the ten seconds are counted from there, and VmRSS is read from /proc.

namespace {

constexpr auto idleAfterStart = std::chrono::seconds(10);

// One "Name:   value kB" line of /proc/PID/status, in kilobytes.
std::optional<qint64> statusKilobytes(qint64 pid, const QByteArray& name) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').constFirst().toLongLong();
    }
    return std::nullopt;
}

bool statusNames(int count) {
    const QString part = QStringLiteral(" snippets=%1 ").arg(count);
    QDeadlineTimer deadline(std::chrono::minutes(2));
    while (!deadline.hasExpired()) {
        if (SingleInstance::runningStatusReport(QDBusConnection::sessionBus())
                .value_or(QString())
                .contains(part))
            return true;
        QThread::msleep(100);
    }
    return false;
}

void measure(const QString& home, const QProcessEnvironment& environment, int count) {
    const QByteArray file = SnippetJSON::encodeArray(replyTemplateLibrary(count), false);
    if (!writeBenchmarkFile(home + QStringLiteral("/data/Keyquill/snippets.json"), file)) {
        std::fprintf(stderr, "bench_resident_memory: could not write the library.\n");
        return;
    }
    QProcess keyquill;
    keyquill.setProcessEnvironment(environment);
    keyquill.setProgram(QStringLiteral(KEYQUILL_BINARY));
    keyquill.setStandardOutputFile(QProcess::nullDevice());
    keyquill.setStandardErrorFile(QProcess::nullDevice());
    keyquill.start();
    if (!keyquill.waitForStarted() || !statusNames(count)) {
        std::printf("%6d snippets: the program never reported its library.\n", count);
    } else {
        std::this_thread::sleep_for(idleAfterStart);
        const qint64 resident = statusKilobytes(keyquill.processId(), "VmRSS").value_or(-1);
        const qint64 anonymous = statusKilobytes(keyquill.processId(), "RssAnon").value_or(-1);
        std::printf("%6d snippets (file %.0f KiB): VmRSS %.1f MiB, of it anonymous %.1f MiB\n", count,
                    double(file.size()) / 1024.0, double(resident) / 1024.0, double(anonymous) / 1024.0);
    }
    kill(pid_t(keyquill.processId()), SIGTERM);
    if (!keyquill.waitForFinished(30000))
        keyquill.kill();
}

} // namespace

int main(int argc, char** argv) {
    return PrivateDesktop("bench_resident_memory")
        .withFolders()
        .withBuses()
        .withXServer()
        .withTrayHost(KEYQUILL_FAKE_WATCHER)
        .withoutWidgets()
        .run(argc, argv, [] {
            const QString home = QFileInfo(qEnvironmentVariable("XDG_DATA_HOME")).absolutePath();
            if (!writeBenchmarkFile(home + QStringLiteral("/config/Keyquill/Keyquill.conf"),
                                    "[General]\nhasShownWelcome=true\n")) {
                std::fprintf(stderr, "bench_resident_memory: could not write the settings.\n");
                return 1;
            }
            // The program gets the same desktop; this process's own connection to the X server keeps it
            // from resetting between launches.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            std::printf("Keyquill's resident memory %lld s after start, beside a tray host\n",
                        qint64(idleAfterStart.count()));
            for (int count : {1000, 10000, 75000})
                measure(home, environment, count);
            return 0;
        });
}
