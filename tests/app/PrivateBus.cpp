/*
 * Runs a dbus-daemon as a child process and hands out connections to it. The constructor writes
 * the configuration, forks, and reads the address the daemon prints into a pipe; if a step fails,
 * the address stays empty. The destructor gives up the connections before it stops the daemon.
 */
#include "tests/app/PrivateBus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int startupMilliseconds = 20000;

QByteArray configuration(const QString& folder) {
    return QByteArrayLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=") +
           folder.toUtf8() +
           QByteArrayLiteral("</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n");
}

} // namespace

PrivateBus::PrivateBus(const QString& givenFolder) {
    QString folder = givenFolder;
    if (folder.isEmpty()) {
        // Kept in a member because the daemon's socket lives in this folder for as long as the
        // object does.
        m_ownFolder = std::make_unique<QTemporaryDir>();
        folder = m_ownFolder->path();
    }
    const QString configurationPath = folder + QStringLiteral("/bus.conf");
    QFile file(configurationPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration(folder)) < 0)
        return;
    file.close();
    int descriptors[2];
    if (pipe2(descriptors, O_CLOEXEC) != 0)
        return;
    const int reading = descriptors[0];
    // The pipe is close-on-exec, but a descriptor made with F_DUPFD is not, so this copy alone
    // survives into the daemon. The minimum of 3 keeps it clear of standard input, output and
    // error.
    const int writing = fcntl(descriptors[1], F_DUPFD, 3);
    close(descriptors[1]);
    // The arguments are built before the fork, because the child of a program with threads may
    // call only async-signal-safe functions.
    QByteArray configArgument = "--config-file=" + configurationPath.toUtf8();
    QByteArray addressArgument = "--print-address=" + QByteArray::number(writing);
    char* argv[] = {const_cast<char*>("dbus-daemon"), configArgument.data(), addressArgument.data(),
                    const_cast<char*>("--nofork"), nullptr};
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The daemon dies with the test program, even when a crash skips the destructor.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come; a changed parent
        // process gives that away.
        if (getppid() != parent)
            _exit(1);
        execvp("dbus-daemon", argv);
        _exit(127);
    }
    // While this copy stays open, the read below cannot see end of file when the daemon fails to
    // start.
    close(writing);
    if (m_pid < 0) {
        close(reading);
        return;
    }
    QByteArray address;
    const QDeadlineTimer deadline(startupMilliseconds);
    // The address may arrive in pieces, and the newline marks it as complete. A timeout or an
    // interrupted poll leads back to the deadline check.
    while (!address.endsWith('\n') && !deadline.hasExpired()) {
        pollfd ready{reading, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(deadline.remainingTime())) <= 0)
            continue;
        char buffer[256];
        const ssize_t count = read(reading, buffer, sizeof buffer);
        if (count <= 0)
            break;
        address.append(buffer, count);
    }
    close(reading);
    if (address.endsWith('\n'))
        m_address = address.trimmed();
}

PrivateBus::~PrivateBus() {
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    // Without this check, kill(-1) would signal every process the user may signal.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

// Qt's connection names are shared by the whole process, and a name already in use returns the
// existing connection, so each caller needs its own.
QDBusConnection PrivateBus::connect(const QString& name) {
    m_connections.append(name);
    return QDBusConnection::connectToBus(QString::fromUtf8(m_address), name);
}
