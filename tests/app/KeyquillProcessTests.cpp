#include "app/SingleInstance.h"
#include "tests/app/KeyquillProcess.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

#ifdef KEYQUILL_DEBUG_BUILD
constexpr bool selfTestBuild = true;
#else
constexpr bool selfTestBuild = false;
#endif

const QByteArray emptyStatusLine =
    "status: trusted=false snippets=0 conflicts=0 duplicates=0 saveError=n/a\n";

struct Outcome {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

Outcome run(const QString& home, const QStringList& arguments) {
    KeyquillProcess keyquill(home);
    keyquill.start(arguments);
    EXPECT_TRUE(keyquill.finish());
    EXPECT_EQ(keyquill.process.exitStatus(), QProcess::NormalExit);
    return {keyquill.process.exitCode(), keyquill.process.readAllStandardOutput(),
            keyquill.process.readAllStandardError()};
}

} // namespace

TEST(KeyquillProcess, CommandLineModesPrintOnStandardErrorAndEnd) {
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray standardError;
    };
    QList<Case> cases{
        {{"--status"}, 0, emptyStatusLine},
        {{"--snapshot"}, 64, "--snapshot requires --selftest\n"},
        {{"--status", "--snapshot"}, 64, "--snapshot requires --selftest\n"},
    };
    if (selfTestBuild) {
        cases.append({{"--selftest", "--status"}, 0, emptyStatusLine});
    } else {
        cases.append(
            {{"--snapshot", "--selftest"}, 64, "--selftest needs a DEBUG build: DEBUG=1 ./build.sh\n"});
        cases.append(
            {{"--selftest", "--status"}, 64, "--selftest needs a DEBUG build: DEBUG=1 ./build.sh\n"});
    }
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.join(' ').toStdString());
        QTemporaryDir home;
        const Outcome outcome = run(home.path(), testCase.arguments);
        EXPECT_EQ(outcome.exitCode, testCase.exitCode);
        EXPECT_EQ(outcome.standardError, testCase.standardError);
        EXPECT_TRUE(outcome.standardOutput.isEmpty());
        // Nothing after the command line ran: not even the usage counts were reconciled or written.
        EXPECT_FALSE(QFile::exists(home.filePath("data/Keyquill/usage.json")));
    }
}

TEST(KeyquillProcess, StatusAddsTheNoteOfALibraryThatCannotBeRead) {
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        QByteArray reason;
    };
    const std::vector<Case> cases = {
        {"a folder", [](const QString& path) { return QDir().mkpath(path); }, ": Is a directory."},
        // Opening one would wait for a writer that never comes.
        {"a FIFO",
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         ": Not a regular file."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir home;
        ASSERT_TRUE(QDir().mkpath(home.filePath("data/Keyquill")));
        ASSERT_TRUE(testCase.make(home.filePath("data/Keyquill/snippets.json")));
        const Outcome outcome = run(home.path(), {"--status"});
        EXPECT_EQ(outcome.exitCode, 0);
        const QList<QByteArray> lines = outcome.standardError.split('\n');
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0] + '\n', emptyStatusLine);
        EXPECT_TRUE(lines[1].startsWith("note: Could not read your snippet library at "))
            << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(testCase.reason)) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].isEmpty());
        EXPECT_TRUE(outcome.standardOutput.isEmpty());
    }
}

TEST(KeyquillProcess, ALaterLaunchAsksTheRunningOneToReopenOrForItsStatus) {
    int reopens = 0;
    const QString runningReport = "status: trusted=true snippets=7 conflicts=1 duplicates=0 saveError=n/a\n"
                                  "note: Reported by the running one.";
    SingleInstance running(
        QDBusConnection::sessionBus(), [&reopens] { ++reopens; }, [&runningReport] { return runningReport; });
    ASSERT_TRUE(running.claim());

    QTemporaryDir home;
    const Outcome status = run(home.path(), {"--status"});
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_EQ(status.standardError, runningReport.toUtf8() + '\n');
    EXPECT_EQ(reopens, 0);

    const Outcome second = run(home.path(), {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.standardError.isEmpty()) << second.standardError.toStdString();
    EXPECT_EQ(reopens, 1);
    // The later launch never got as far as the library.
    EXPECT_FALSE(QFile::exists(home.filePath("data/Keyquill/usage.json")));
}

TEST(KeyquillProcess, ASecondInstanceHandsOverAndSigtermWritesTheFilesAndEnds) {
    QTemporaryDir home;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusServiceWatcher watcher(SingleInstance::serviceName, bus, QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
    KeyquillProcess first(home.path());
    first.start();
    ASSERT_TRUE(registered.wait(KeyquillProcess::processMilliseconds))
        << first.process.readAllStandardError().toStdString();
    const QString owner = bus.interface()->serviceOwner(SingleInstance::serviceName);

    const Outcome second = run(home.path(), {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(bus.interface()->serviceOwner(SingleInstance::serviceName).value(), owner);

    const QString usageFile = home.filePath("data/Keyquill/usage.json");
    ASSERT_FALSE(QFile::exists(usageFile));
    first.sendSigterm();
    ASSERT_TRUE(first.finish());
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(usageFile));
    EXPECT_TRUE(first.process.readAllStandardOutput().isEmpty());
}
