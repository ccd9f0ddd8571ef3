/*
 * Writes a bus configuration into a folder, starts dbus-daemon on it and keeps the address the
 * daemon reports. The constructor blocks until ReadyLineProcess has that line or gives up, so the
 * address is final once the object exists. Connections opened through the object are remembered by
 * name and closed before the daemon stops.
 */
#include "tests/support/PrivateBus.h"

#include <QFile>

namespace {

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
        m_ownFolder = std::make_unique<QTemporaryDir>();
        folder = m_ownFolder->path();
    }
    const QString configurationPath = folder + QStringLiteral("/bus.conf");
    QFile file(configurationPath);
    // Returning here leaves the address empty and no daemon running, which callers see as a failed
    // start.
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration(folder)) < 0)
        return;
    file.close();
    // The daemon writes its address to the pipe once it listens.
    m_daemon = std::make_unique<ReadyLineProcess>(
        QList<QByteArray>{"dbus-daemon", "--config-file=" + configurationPath.toUtf8(),
                          "--print-address=" + ReadyLineProcess::pipePlaceholder, "--nofork"});
    m_address = m_daemon->readyLine();
}

// Qt keeps connections in a process-wide table by name, so they outlast this object unless dropped
// here. The body runs before the members are destroyed, so the daemon is still up at this point.
PrivateBus::~PrivateBus() {
    for (const QString& name : m_connections)
        QDBusConnection::disconnectFromBus(name);
}

QDBusConnection PrivateBus::connect(const QString& name) {
    m_connections.append(name);
    return QDBusConnection::connectToBus(QString::fromUtf8(m_address), name);
}
