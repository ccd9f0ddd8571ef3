/*
 * Starts a dbus-daemon on a configuration written to a temporary folder and learns its address
 * from the daemon's output. Each step of the constructor returns early on failure and leaves the
 * address empty, so callers check address() before they connect. The destructor closes the named
 * connections first and then stops the daemon, while the folder still exists.
 */
#include "tests/paste/PrivateSessionBus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <csignal>
#include <sys/prctl.h>

namespace {
constexpr int startupMilliseconds = 20000;
}

PrivateSessionBus::PrivateSessionBus() {
    if (!m_folder.isValid())
        return;
    const QString configPath = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return;
    // The daemon picks the socket's name inside the folder itself, which is why the address has to
    // be read from its output.
    config.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
            .arg(m_folder.path())
            .toUtf8());
    // Closing flushes the buffered text, so the daemon reads a complete file.
    config.close();
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    // The daemon dies with the test program, even when a crash skips the destructor.
    m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + configPath, QStringLiteral("--print-address"),
                    QStringLiteral("--nofork")});
    if (!m_daemon.waitForStarted(startupMilliseconds))
        return;
    // The daemon prints its address once it listens.
    QByteArray line;
    const QDeadlineTimer deadline(startupMilliseconds);
    while (!line.endsWith('\n') && !deadline.hasExpired()) {
        // Output may already be buffered, so waiting comes second. A wait that fails, by timeout
        // or because the daemon exited, ends the loop.
        if (m_daemon.bytesAvailable() == 0 && !m_daemon.waitForReadyRead(int(deadline.remainingTime())))
            break;
        line.append(m_daemon.readAllStandardOutput());
    }
    // The address can arrive in pieces; one without its newline may be cut short and is not used.
    if (line.endsWith('\n'))
        m_address = QString::fromUtf8(line.trimmed());
}

PrivateSessionBus::~PrivateSessionBus() {
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        // Asks politely first and kills after 20 seconds. The last wait collects the ended process
        // before the QProcess member is destroyed.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(startupMilliseconds))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

// Qt registers connections for the whole process under their names, so a name should stand for one
// connection at a time. It is noted here for the destructor to close.
QDBusConnection PrivateSessionBus::connect(const QString& name) {
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}
