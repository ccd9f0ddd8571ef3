/*
 * Runs the built program as a child process and checks what shows from outside: its exit code, its
 * two output streams, the files in its data folder and its name on the session bus. Every test
 * gives its children temporary homes, but they share one bus, so whoever holds the service name
 * decides how a later launch behaves. That holder is either an object in the test process, which
 * answers while the event loop runs, or a real child. With a real child the test waits for the
 * name to be registered before it sends signals or starts another launch.
 */
#include "library/SnippetJSON.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/x11/X11DisplayProbe.h"
#include "tests/app/KeyquillProcess.h"
#include "tests/app/LaunchRig.h"
#include "tests/support/TestSnippet.h"
#include "tests/support/WaitUntil.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

#ifdef KEYQUILL_DEBUG_BUILD
// A constant instead of an #ifdef inside the test keeps both branches compiled in either build.
constexpr bool selfTestBuild = true;
#else
constexpr bool selfTestBuild = false;
#endif

// The report for a home whose library yields no snippets. It ends in a newline, so tests that
// split the output at newlines add one to the line or chop this one before they compare.
const QByteArray emptyStatusLine =
    "status: trusted=false snippets=0 conflicts=0 duplicates=0 saveError=n/a\n";

// What an ended child left behind, copied out because the KeyquillProcess in run() is gone by the
// time a test looks at it.
struct Outcome {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs the program to its end without a display. The wait in finish() keeps this process's event
// loop going, which lets a SingleInstance claimed by the test answer the child's bus call
// meanwhile. The expectations do not return early: a crash or a timeout marks the test as failed
// and the caller still gets an Outcome.
Outcome run(const QString& home, const QStringList& arguments) {
    KeyquillProcess keyquill(home);
    keyquill.start(arguments);
    EXPECT_TRUE(keyquill.finish());
    EXPECT_EQ(keyquill.process.exitStatus(), QProcess::NormalExit);
    return {keyquill.process.exitCode(), keyquill.process.readAllStandardOutput(),
            keyquill.process.readAllStandardError()};
}

// Holds Keyquill's name on a bus connection of its own and keeps the status calls it gets unanswered until
// the test answers them.
class LateStatusOwner : public QDBusVirtualObject {
public:
    LateStatusOwner()
        : m_bus(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                              connectionName)) {
        // The object is registered before the name, so a child that finds the name also finds the
        // object behind it. If the first step fails, the name is not requested and isClaimed()
        // stays false.
        m_claimed = m_bus.registerVirtualObject(SingleInstance::objectPath, this) &&
                    m_bus.registerService(SingleInstance::serviceName);
    }
    // Giving up the connection also gives up the service name, which later tests need to be free.
    // The shared sessionBus() connection is not affected.
    ~LateStatusOwner() override { QDBusConnection::disconnectFromBus(connectionName); }

    bool isClaimed() const { return m_claimed; }
    qsizetype waitingCalls() const { return m_waiting.size(); }
    // Sends the same report to each held call. The list is emptied afterwards so that a second
    // answer() cannot reply twice to one call.
    void answer(const QString& report) {
        for (const QDBusMessage& call : std::as_const(m_waiting))
            m_bus.send(call.createReply(report));
        m_waiting.clear();
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.member() != QStringLiteral("statusReport"))
            return false;
        // A delayed reply keeps Qt from answering by itself when this method returns. The stored
        // message is what answer() later builds the reply from, and returning true marks the call
        // as handled.
        message.setDelayedReply(true);
        m_waiting.append(message);
        return true;
    }

private:
    static inline const QString connectionName = QStringLiteral("late status owner");
    QDBusConnection m_bus;
    QList<QDBusMessage> m_waiting;
    bool m_claimed = false;
};

// Counts the openings of one file in a folder, through inotify.
class OpeningCounter {
public:
    // The folder is watched, not the file, so events carry a file name to compare. Openings count
    // from here on, so a test must create the counter after it has written the file itself. The
    // non-blocking descriptor lets openings() stop when no event is queued.
    OpeningCounter(const QString& folder, const QByteArray& fileName)
        : m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_fileName(fileName) {
        inotify_add_watch(m_descriptor, folder.toLocal8Bit().constData(), IN_OPEN);
    }
    ~OpeningCounter() { close(m_descriptor); }
    OpeningCounter(const OpeningCounter&) = delete;
    OpeningCounter& operator=(const OpeningCounter&) = delete;

    // Drains the queued events and returns the total since construction, not since the last call.
    // Once the queue is empty, read() fails instead of blocking and the loop ends.
    int openings() {
        // The events are read in place through a cast pointer, so the buffer needs the alignment
        // of inotify_event.
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = read(m_descriptor, buffer, sizeof buffer)) > 0) {
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // An event about the folder itself has a length of 0 and no name to compare.
                if (event->len > 0 && m_fileName == event->name)
                    ++m_openings;
                // Events vary in length: a 16-byte header, then the name padded with null bytes.
                // For "snippets.json", 13 characters and a terminator are padded to 16, so the
                // next event starts 32 bytes further on.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return m_openings;
    }

private:
    int m_descriptor;
    QByteArray m_fileName;
    int m_openings = 0;
};

// Whether the process has its own connection on the session bus, which it makes after blocking the
// termination signals.
bool isOnTheBus(qint64 processId) {
    const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QStringList names = bus->registeredServiceNames().value();
    // Each client gets a unique name such as ":1.42" when it connects, even if it owns no service
    // name. Comparing process ids over those names therefore also finds a status request, which
    // cannot own the name that the running instance holds.
    return std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
        return name.startsWith(QLatin1Char(':')) && bus->servicePid(name).value() == processId;
    });
}

// A folder's files as they stand: a write through a working file shows as a new inode, a write in place as a
// new modification time.
struct FolderState {
    // Equality covers all three fields, so a rewrite with identical bytes still counts as a change
    // through its inode or its modification time.
    struct File {
        QByteArray bytes;
        ino_t inode = 0;
        qint64 modifiedNanoseconds = 0;
        bool operator==(const File&) const = default;
    };

    static QMap<QString, File> of(const QString& folder) {
        QMap<QString, File> files;
        // Hidden files are listed too, so a leftover working file whose name starts with a dot
        // would show as an extra entry.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            const QString path = folder + QLatin1Char('/') + name;
            struct stat status {};
            // A file that disappears between the listing and this call is left out, which a later
            // comparison shows as a missing key.
            if (::stat(QFile::encodeName(path).constData(), &status) != 0)
                continue;
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            files.insert(name, {file.readAll(), status.st_ino,
                                qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec});
        }
        return files;
    }
};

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
    // With self-tests built in, --selftest is accepted and --status beside it still prints just
    // the report. Otherwise the flag is refused with 64, even when --status comes with it.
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
        // A new home for each case, so that a usage file written by one cannot be taken for the
        // work of the next.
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
        // Puts something other than a regular file at the library's own path and returns whether
        // that worked.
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
        // The report and the note each end in a newline, so the split gives three parts, the last
        // one empty. This has to be an assertion because the lines are indexed below.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0] + '\n', emptyStatusLine);
        EXPECT_TRUE(lines[1].startsWith("note: Could not read your snippet library at "))
            << lines[1].toStdString();
        // The library's path stands between the start of the note and the reason, so the two are
        // checked separately.
        EXPECT_TRUE(lines[1].contains(testCase.reason)) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].isEmpty());
        EXPECT_TRUE(outcome.standardOutput.isEmpty());
    }
}

// A launch would repair these libraries (clear a shortcut, give a repeated id a new one, set an undecodable
// file aside); the status report tells of them and leaves every file as it was.
TEST(KeyquillProcess, StatusReportsALibraryLoadingWouldRepairWithoutWritingAnyFile) {
    const Snippet first = makeSnippet(QStringLiteral("First"));
    Snippet repeated = makeSnippet(QStringLiteral("Repeated"));
    repeated.id = first.id;
    struct Case {
        const char* name;
        QByteArray library;
        QByteArray statusLine;
        QByteArray note;
    };
    // Both snippets count in the first two cases, although one has lost its shortcut or shares its
    // id. An empty note means that the status line must stand alone.
    const std::vector<Case> cases = {
        {"a shift-only shortcut",
         SnippetJSON::encodeArray({first, makeSnippet(QStringLiteral("Shifted"), 0, Snippet::shiftModifier)},
                                  false),
         "status: trusted=false snippets=2 conflicts=0 duplicates=0 saveError=n/a",
         "note: 1 shortcut in your library uses keys this computer can't register and was cleared. Re-record "
         "it "
         "in Settings."},
        {"a repeated id", SnippetJSON::encodeArray({first, repeated}, false),
         "status: trusted=false snippets=2 conflicts=0 duplicates=0 saveError=n/a", ""},
        {"an undecodable file", "[{\"label\": ", emptyStatusLine.chopped(1),
         "note: Could not load snippets: "},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir home;
        const QString folder = home.filePath("data/Keyquill");
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile library(folder + "/snippets.json");
        ASSERT_TRUE(library.open(QIODevice::WriteOnly));
        library.write(testCase.library);
        library.close();
        // A readable backup with one snippet lies beside each library. The undecodable case must
        // still report snippets=0, so the backup is not counted in place of the broken file.
        QFile backup(folder + "/snippets.json.bak");
        ASSERT_TRUE(backup.open(QIODevice::WriteOnly));
        backup.write(SnippetJSON::encodeArray({first}, false));
        backup.close();
        // Taken after both files are closed, when their bytes are flushed and their modification
        // times are final. Reading the files for the snapshot changes none of the recorded values.
        const QMap<QString, FolderState::File> before = FolderState::of(folder);

        const Outcome outcome = run(home.path(), {"--status"});
        EXPECT_EQ(outcome.exitCode, 0);
        const QList<QByteArray> lines = outcome.standardError.split('\n');
        ASSERT_GE(lines.size(), 2) << outcome.standardError.toStdString();
        EXPECT_EQ(lines[0], testCase.statusLine);
        if (testCase.note.isEmpty())
            EXPECT_EQ(lines.size(), 2) << outcome.standardError.toStdString();
        else
            EXPECT_TRUE(lines[1].startsWith(testCase.note)) << outcome.standardError.toStdString();
        EXPECT_TRUE(FolderState::of(folder) == before);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before.keys());
    }
}

TEST(KeyquillProcess, ALaterLaunchAsksTheRunningOneToReopenOrForItsStatus) {
    int reopens = 0;
    // The child's own home is empty, so seven snippets and a conflict can only come from the
    // instance in this process. The callbacks capture this text and the counter by reference; both
    // are declared before `running` and so outlive it.
    const QString runningReport = "status: trusted=true snippets=7 conflicts=1 duplicates=0 saveError=n/a\n"
                                  "note: Reported by the running one.";
    SingleInstance running(
        QDBusConnection::sessionBus(), [&reopens] { ++reopens; }, [&runningReport] { return runningReport; });
    ASSERT_TRUE(running.claim());

    QTemporaryDir home;
    const Outcome status = run(home.path(), {"--status"});
    EXPECT_EQ(status.exitCode, 0);
    // The two-line report is passed on unchanged, with one newline added at its end.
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
    // The watcher is set up before the child starts, so the registration cannot be missed.
    QDBusServiceWatcher watcher(SingleInstance::serviceName, bus, QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
    KeyquillProcess first(home.path());
    first.start();
    ASSERT_TRUE(registered.wait(KeyquillProcess::processMilliseconds))
        << first.process.readAllStandardError().toStdString();
    // The owner is the unique name of the first child's connection. If the name were lost and
    // claimed again by another process, the comparison after the second launch would show it.
    const QString owner = bus.interface()->serviceOwner(SingleInstance::serviceName);

    const Outcome second = run(home.path(), {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(bus.interface()->serviceOwner(SingleInstance::serviceName).value(), owner);

    const QString usageFile = home.filePath("data/Keyquill/usage.json");
    // The file must be absent while the program runs; otherwise finding it after the signal would
    // not prove that the ending wrote it.
    ASSERT_FALSE(QFile::exists(usageFile));
    first.sendSigterm();
    ASSERT_TRUE(first.finish());
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(usageFile));
    EXPECT_TRUE(first.process.readAllStandardOutput().isEmpty());
}

// Ctrl+C, Ctrl+\ and a closed terminal end Keyquill as the session's SIGTERM does: everything is written.
TEST(KeyquillProcess, EveryTerminationSignalWritesTheFilesAndEndsCleanly) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signal));
        QTemporaryDir home;
        QDBusServiceWatcher watcher(SingleInstance::serviceName, QDBusConnection::sessionBus(),
                                    QDBusServiceWatcher::WatchForRegistration);
        QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
        KeyquillProcess keyquill(home.path());
        keyquill.start();
        ASSERT_TRUE(registered.wait(KeyquillProcess::processMilliseconds))
            << keyquill.process.readAllStandardError().toStdString();
        const QString usageFile = home.filePath("data/Keyquill/usage.json");
        ASSERT_FALSE(QFile::exists(usageFile));

        // The child blocks the termination signals before it connects to the bus, so once its name
        // is registered the signal can no longer end it by the default action.
        keyquill.sendSignal(signal);
        ASSERT_TRUE(keyquill.finish());
        // A process killed by the signal's default action would show as CrashExit here.
        EXPECT_EQ(keyquill.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(keyquill.process.exitCode(), 0);
        EXPECT_TRUE(QFile::exists(usageFile));
    }
}

// A running Keyquill that is still loading a large library answers late: the status request waits for it
// and never loads the library itself meanwhile.
TEST(KeyquillProcess, StatusWaitsForABusyRunningInstanceAndNeverLoadsTheLibraryBesideIt) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath("data/Keyquill")));
    QFile library(home.filePath("data/Keyquill/snippets.json"));
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.write("[]");
    library.close();
    // Created after the test has closed the library, so that the test's own opening is not
    // counted.
    OpeningCounter libraryOpenings(home.filePath("data/Keyquill"), "snippets.json");
    LateStatusOwner running;
    ASSERT_TRUE(running.isClaimed());

    KeyquillProcess status(home.path());
    status.start({"--status"});
    // Once the call has arrived here, the child has found the running instance and depends on the
    // test's answer.
    ASSERT_TRUE(waitUntil([&] { return running.waitingCalls() == 1; }))
        << status.process.readAllStandardError().toStdString();
    // The call is held until the test answers: the library stays closed while the report is awaited.
    EXPECT_EQ(libraryOpenings.openings(), 0);
    EXPECT_EQ(status.process.state(), QProcess::Running);
    // The library on disk is empty, so a count of 200000 can only come from the answer.
    const QString report = "status: trusted=true snippets=200000 conflicts=0 duplicates=0 saveError=n/a";
    running.answer(report);

    ASSERT_TRUE(status.finish());
    EXPECT_EQ(status.process.exitCode(), 0);
    EXPECT_EQ(status.process.readAllStandardError(), report.toUtf8() + '\n');
    // The count runs on from the first check, so 0 here covers the child's whole life, including
    // the time after the answer.
    EXPECT_EQ(libraryOpenings.openings(), 0);
}

// A running Keyquill that is stopped (or hangs) never answers: the status request gives up after its deadline
// with 75, and Ctrl+C, SIGTERM or a hang-up end it at once while it waits.
TEST(KeyquillProcess, StatusBesideAStoppedInstanceEndsAtItsDeadlineOrAtATerminationSignal) {
    QTemporaryDir home;
    QDBusServiceWatcher watcher(SingleInstance::serviceName, QDBusConnection::sessionBus(),
                                QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
    KeyquillProcess running(home.path());
    running.start();
    ASSERT_TRUE(registered.wait(KeyquillProcess::processMilliseconds))
        << running.process.readAllStandardError().toStdString();
    // A stopped process keeps its bus connection and with it the service name, so a later launch
    // still finds an owner but gets no reply.
    running.sendSignal(SIGSTOP);

    {
        // The deadline is tested inside this process, where the rig lets it be cut to 200
        // milliseconds. The block destroys the rig before the children start.
        LaunchRig rig({"keyquill", "--status"});
        rig.delegate->collaborators().statusReplyMilliseconds = 200;
        EXPECT_EQ(rig.delegate->applicationDidFinishLaunching(), AppDelegate::runningWithoutStatusExitStatus);
        EXPECT_EQ(rig.standardError, AppDelegate::runningWithoutStatusMessage);
    }

    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        KeyquillProcess status(home.path());
        status.start({"--status"});
        // A signal sent before the child has blocked it would kill the child outright and show as
        // CrashExit. Its bus connection comes after the blocking, so seeing that connection is the
        // cue to send.
        ASSERT_TRUE(waitUntil([&] {
            return status.process.state() == QProcess::Running && isOnTheBus(status.process.processId());
        })) << status.process.readAllStandardError().toStdString();
        status.sendSignal(signal);
        ASSERT_TRUE(status.finish());
        EXPECT_EQ(status.process.exitStatus(), QProcess::NormalExit);
        // The exit code tells which signal ended the wait: SIGTERM is 15, so it gives the base
        // plus 15, and SIGINT gives the base plus 2.
        EXPECT_EQ(status.process.exitCode(), AppDelegate::signalExitStatusBase + signal);
        EXPECT_TRUE(status.process.readAllStandardError().isEmpty());
    }

    // The process has to be continued first: while it is stopped a SIGTERM only stays pending, and
    // finish() would wait until its timeout.
    running.sendSignal(SIGCONT);
    running.sendSigterm();
    ASSERT_TRUE(running.finish());
    EXPECT_EQ(running.process.exitCode(), 0) << running.process.readAllStandardError().toStdString();
}

// Without an X display only the status report runs, from the bus; everything else says why it cannot.
TEST(KeyquillProcess, WithoutAnXDisplayStatusStillAnswersAndALaunchSaysWhyItCannotRun) {
    struct Case {
        // Null leaves DISPLAY unset; ":7391" sets it to a display that cannot be opened. Both must
        // lead to the same result.
        const char* display;
        QStringList arguments;
        int exitCode;
        QByteArray standardError;
    };
    const QByteArray needsX11 = X11DisplayProbe::missingMessage;
    for (const Case& testCase :
         {Case{nullptr, {}, X11DisplayProbe::missingExitStatus, needsX11},
          Case{":7391", {}, X11DisplayProbe::missingExitStatus, needsX11},
          Case{nullptr, {"--status"}, 0, emptyStatusLine}, Case{":7391", {"--status"}, 0, emptyStatusLine}}) {
        SCOPED_TRACE(testCase.display == nullptr ? "no DISPLAY" : testCase.display);
        SCOPED_TRACE(testCase.arguments.join(' ').toStdString());
        QTemporaryDir home;
        KeyquillProcess keyquill(home.path());
        // The constructor chose the offscreen platform and removed DISPLAY. Taking the platform
        // out again makes the program face the missing display itself. processEnvironment()
        // returns a copy, so the changes count only once they are set back, before start().
        QProcessEnvironment environment = keyquill.process.processEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        if (testCase.display != nullptr)
            environment.insert("DISPLAY", testCase.display);
        keyquill.process.setProcessEnvironment(environment);
        keyquill.start(testCase.arguments);
        ASSERT_TRUE(keyquill.finish());
        EXPECT_EQ(keyquill.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(keyquill.process.exitCode(), testCase.exitCode);
        EXPECT_EQ(keyquill.process.readAllStandardError(), testCase.standardError);
    }
}
